#include <cstdio>
#include <string>
#include <vector>

#include "dialog/window_arguments.h"
#include "text/language.h"
#include "ui/main_app.h"

int main(int argc, char** argv) {
  // Help and version are answered before Qt starts: they need no display.
  const drevlin::WindowArguments asked = drevlin::ReadWindowArguments(std::vector<std::string>(argv + 1, argv + argc),
                                                                      drevlin::WindowLanguage(std::nullopt));
  if (asked.action == drevlin::WindowArguments::Action::kHelp) {
    std::fputs(drevlin::WindowHelpText("man drevlin", asked.language).c_str(), stdout);
    return 0;
  }
  if (asked.action == drevlin::WindowArguments::Action::kVersion) {
    std::printf("drevlin %s\n", DREVLIN_VERSION);
    return 0;
  }
  drevlin::CMainApp app(argc, argv);
  // InitInstance returns false once the dialog has closed: the program ends.
  return app.InitInstance() ? 1 : 0;
}
