#include "platform/ui_locale.h"

#include <cstdlib>
#include <string_view>

namespace drevlin {

std::string UiLocaleName() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr) continue;
    std::string_view text(value);
    // LANGUAGE lists languages in order of preference: the first decides.
    if (std::string_view(name) == "LANGUAGE") text = text.substr(0, text.find(':'));
    if (!text.empty()) return std::string(text);
  }
  return {};
}

}  // namespace drevlin
