#include "ui/main_app.h"

#include "ui/dialog_layout.h"
#include "ui/main_dlg.h"
#include "ui/qt_translations.h"

namespace drevlin {

// The application keeps the name Qt derives from the program file
// ("drevlin"): message boxes without a caption of their own show it.
CMainApp::CMainApp(int& argc, char** argv) : app_(argc, argv) {
  // Message boxes and the folder dialog share the window's font.
  QApplication::setFont(DialogFont());
  // The window is Chinese; so are Qt's own dialogs and buttons.
  qtTexts_ = LoadQtChineseTranslations();
  if (qtTexts_) QApplication::installTranslator(qtTexts_.get());
}

bool CMainApp::InitInstance() {
  CMainDlg dialog;
  dialog.exec();
  return false;
}

}  // namespace drevlin
