/*
 * Answers a save request through the installed handler or else with a modal Qt dialog; the handler
 * is asked first, so no dialog is built while one is set.
 */
#include "pages/save_file_dialog.h"

#include <QFileDialog>

namespace {

// Built at the first call, so a handler can be set even while other globals are still being
// initialised.
std::function<QString(const SaveFileRequest&)>& Handler() {
  static std::function<QString(const SaveFileRequest&)> handler;
  return handler;
}

}  // namespace

QString GetSaveFileName(QWidget* parent, const SaveFileRequest& request) {
  if (Handler()) return Handler()(request);
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(request.defaultSuffix);
  dialog.setNameFilters(request.nameFilters);
  if (!request.nameFilters.isEmpty()) dialog.selectNameFilter(request.nameFilters.front());
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
  if (!request.initialName.isEmpty()) dialog.selectFile(request.initialName);
  if (dialog.exec() != QDialog::Accepted) return QString();
  const QStringList files = dialog.selectedFiles();
  // front() must not be called on an empty list.
  return files.isEmpty() ? QString() : files.front();
}

void SetSaveFileDialogHandler(std::function<QString(const SaveFileRequest&)> handler) {
  Handler() = std::move(handler);
}
