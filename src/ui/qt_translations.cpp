/*
 * Loads Qt's qtbase texts for mainland Chinese from the library's own translations folder; the
 * translator takes effect only once the caller installs it.
 */
#include "ui/qt_translations.h"

#include <QLibraryInfo>
#include <QLocale>

namespace drevlin {

std::unique_ptr<QTranslator> LoadQtChineseTranslations() {
  auto translator = std::make_unique<QTranslator>();
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                        folder)) {
    return nullptr;
  }
  return translator;
}

}  // namespace drevlin
