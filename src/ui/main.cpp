#include "ui/main_app.h"

int main(int argc, char** argv) {
  drevlin::CMainApp app(argc, argv);
  // InitInstance returns false once the dialog has closed: the program ends.
  return app.InitInstance() ? 1 : 0;
}
