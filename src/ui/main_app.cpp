#include "ui/main_app.h"

#include <QTimer>

#include <cstdio>
#include <vector>

#include "dialog/control_ids.h"
#include "dialog/window_arguments.h"
#include "platform/command_line.h"
#include "text/language.h"
#include "ui/dialog_layout.h"
#include "ui/main_dlg.h"
#include "ui/qt_translations.h"

namespace drevlin {

// The application keeps the name Qt derives from the program file
// ("drevlin"), which desktops match the window to its entry by; message
// boxes give their own caption.
CMainApp::CMainApp(int& argc, char** argv) : app_(argc, argv) {
  // Qt has taken its own options out; the folder's bytes are kept exactly.
  const WindowArguments read =
      ReadWindowArguments(std::vector<std::string>(argv + 1, argv + argc), WindowLanguage(std::nullopt));
  language_ = read.language;
  if (read.action == WindowArguments::Action::kRefused) {
    refusal_ = read.refusal;
    std::fprintf(stderr, "drevlin: %s\n", refusal_.c_str());
  } else if (!read.folder.empty()) {
    startFolder_ = AbsoluteUserPath(read.folder);
  }
  // Message boxes and the folder dialog share the window's font.
  QApplication::setFont(DialogFont());
  // A Chinese window has Qt's own dialogs and buttons in Chinese too; an
  // English one keeps Qt's own English.
  if (language_ == Language::kChinese) qtTexts_ = LoadQtChineseTranslations();
  if (qtTexts_) QApplication::installTranslator(qtTexts_.get());
}

bool CMainApp::InitInstance() {
  CMainDlg dialog(language_);
  if (!startFolder_.empty()) {
    dialog.SetText(IDC_SCAN_PATH, startFolder_);
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.OnStartScan(); });
  }
  if (!refusal_.empty()) {
    QTimer::singleShot(0, &dialog, [this, &dialog] { dialog.ShowMessage(refusal_, MessageStyle::kOwnedCaution); });
  }
  dialog.exec();
  return false;
}

}  // namespace drevlin
