#pragma once

#include <QTranslator>
#include <memory>

namespace drevlin {

// Qt's own texts in simplified Chinese (the folder chooser's buttons and
// labels, a message box's 确定), so nothing in the window falls back to
// English. Null when the translations are not installed.
std::unique_ptr<QTranslator> LoadQtChineseTranslations();

}  // namespace drevlin
