#include "ui/folder_picker.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace drevlin {

bool CFolderPicker::Browse(QWidget* owner, const QString& title) {
  const QString start = startFolder_.empty() ? QDir::homePath() : QFile::decodeName(QByteArray::fromStdString(startFolder_));
  QFileDialog dialog(owner, title, start);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  // A confirmed item without a local path leaves the path empty, and the
  // caller shows that.
  chosenPath_ = chosen.isEmpty() ? std::string() : QFile::encodeName(chosen.front()).toStdString();
  return true;
}

}  // namespace drevlin
