#pragma once

#include <QApplication>
#include <QTranslator>
#include <memory>

namespace drevlin {

// The application object: owns the Qt application, shows the main dialog
// modally, and ends the program when the dialog closes.
class CMainApp {
 public:
  CMainApp(int& argc, char** argv);

  // Builds the dialog without a parent and runs it modally. Returns false
  // whichever way the dialog ended, so that the program then ends.
  bool InitInstance();

 private:
  QApplication app_;
  std::unique_ptr<QTranslator> qtTexts_;
};

}  // namespace drevlin
