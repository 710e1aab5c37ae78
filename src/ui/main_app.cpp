#include "ui/main_app.h"

#include <QTimer>

#include "dialog/control_ids.h"
#include "platform/command_line.h"
#include "ui/dialog_layout.h"
#include "ui/main_dlg.h"
#include "ui/qt_translations.h"

namespace drevlin {

// The application keeps the name Qt derives from the program file
// ("drevlin"): message boxes without a caption of their own show it.
CMainApp::CMainApp(int& argc, char** argv) : app_(argc, argv) {
  // Qt has taken its own options out; the folder's bytes are kept exactly.
  // An option it does not know is no folder (file managers pass whole paths).
  if (argc > 1 && argv[1][0] != '\0' && argv[1][0] != '-') startFolder_ = AbsoluteUserPath(argv[1]);
  // Message boxes and the folder dialog share the window's font.
  QApplication::setFont(DialogFont());
  // The window is Chinese; so are Qt's own dialogs and buttons.
  qtTexts_ = LoadQtChineseTranslations();
  if (qtTexts_) QApplication::installTranslator(qtTexts_.get());
}

bool CMainApp::InitInstance() {
  CMainDlg dialog;
  if (!startFolder_.empty()) {
    dialog.SetText(IDC_SCAN_PATH, startFolder_);
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.OnStartScan(); });
  }
  dialog.exec();
  return false;
}

}  // namespace drevlin
