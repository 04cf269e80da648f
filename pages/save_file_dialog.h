// The save-as file dialog of the Search page's Browse button, with a seam
// through which tests answer it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// What the dialog is asked to show.
struct SaveFileRequest {
  QString initialName;      // the file name the dialog starts with
  QString defaultSuffix;    // added to a chosen name that has none
  QStringList nameFilters;  // Qt filters; the first is selected
  bool confirmOverwrite;    // ask before an existing file is chosen
};

// Shows the dialog modally over parent; the full path of the chosen file,
// or an empty text when the user cancelled.
QString GetSaveFileName(QWidget* parent, const SaveFileRequest& request);

// Test seam: while a handler is set, GetSaveFileName calls it instead of
// showing a dialog and returns its answer. Pass an empty function to restore.
void SetSaveFileDialogHandler(std::function<QString(const SaveFileRequest&)> handler);
