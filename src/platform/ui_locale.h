#pragma once

#include <string>

namespace drevlin {

// The name of the locale the user reads messages in: on Linux the first of
// LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG that is set and
// not empty ("zh_CN.UTF-8", "en_GB", "C"); on Windows the user's display
// language ("zh-CN", "en-US"). Empty when none is known.
std::string UiLocaleName();

}  // namespace drevlin
