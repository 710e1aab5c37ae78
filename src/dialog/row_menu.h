#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scan/finding_list.h"
#include "text/language.h"

// What the result list's row menu says beyond its commands, in both windows.
namespace drevlin {

// At most this many archives get a line of their own in the menu.
inline constexpr std::size_t kMaxArchiveLines = 3;

// `text` as a menu item shows it: each '&' doubled, since both windows take
// a lone '&' for the mark of an access key.
std::string MenuItemText(std::string_view text);

// The lines the menu shows (as disabled items) for the member rows among
// `rows`: "隔离时将移动整个压缩包 setup.zip（3 行）" for each archive, in the
// order of its first row, as many as kMaxArchiveLines, then how many more
// archives there are; none when no row is a member. Ready for a menu.
std::vector<std::string> ArchiveRowLines(const FindingList& shown, std::span<const int> rows, Language language);

}  // namespace drevlin
