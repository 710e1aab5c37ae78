#pragma once

#include <QApplication>
#include <QTranslator>
#include <memory>
#include <string>

#include "text/language.h"

namespace drevlin {

// The application object: owns the Qt application, shows the main dialog
// modally, and ends the program when the dialog closes. A folder given on
// the command line (drevlin FOLDER, as the desktop entry's %f and a file
// manager's "Open with" give it) is put into 扫描路径 and scanned at once;
// a command line that cannot be followed (several folders, an unknown
// option) opens the window idle and says why.
class CMainApp {
 public:
  CMainApp(int& argc, char** argv);

  // Builds the dialog without a parent and runs it modally. Returns false
  // whichever way the dialog ended, so that the program then ends.
  bool InitInstance();

 private:
  QApplication app_;
  std::unique_ptr<QTranslator> qtTexts_;
  std::string startFolder_;  // `drevlin FOLDER`: scanned at once
  std::string refusal_;      // why the command line was not followed
  Language language_ = Language::kChinese;  // --lang, else the system's
};

}  // namespace drevlin
