// Writes the program's icon as PNG files for the desktop's icon theme, one
// per size, from the same drawing the window uses. Run at build time.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "ui/app_icon.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: export_icons OUT_FOLDER SIZE...\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    const QString file = QStringLiteral("%1/drevlin-%2.png").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (size <= 0 || !drevlin::AppIconPixmap(size).save(file)) {
      std::fprintf(stderr, "export_icons: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
