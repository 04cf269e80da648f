#include "pages/display_lines.h"

#include <QCoreApplication>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

namespace {

// A widget placed while hidden gets its resize event only when first shown,
// and until then the box lays its lines out unwrapped. Deliver it now, as
// showing would: first to the box, which places its viewport, then to the
// viewport, whose resize sets the wrapping width.
void ApplyPendingResize(QWidget* widget) {
  if (!widget->testAttribute(Qt::WA_PendingResizeEvent)) return;
  widget->setAttribute(Qt::WA_PendingResizeEvent, false);
  QResizeEvent event(widget->size(), QSize());
  QCoreApplication::sendEvent(widget, &event);
}

}  // namespace

int DisplayLineCount(QPlainTextEdit* box) {
  ApplyPendingResize(box);
  ApplyPendingResize(box->viewport());
  auto* layout = qobject_cast<QPlainTextDocumentLayout*>(box->document()->documentLayout());
  int lines = 0;
  for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
    if (!block.isVisible()) continue;
    // The box lays out blocks when they are painted; lay out the rest.
    if (layout) layout->ensureBlockLayout(block);
    lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
  }
  return std::max(1, lines);
}
