/*
 * Fills the pattern in one left-to-right pass and never rescans inserted values, so a path
 * containing "{line}" comes out as it is.
 */
#include "scan/quarantine_note.h"

namespace drevlin {

std::string FilledWording(std::string_view pattern, int line, std::string_view stored, std::string_view path) {
  std::string text;
  std::size_t at = 0;
  while (at < pattern.size()) {
    const std::size_t open = pattern.find('{', at);
    if (open == std::string_view::npos) break;
    text.append(pattern.substr(at, open - at));
    const std::string_view rest = pattern.substr(open);
    if (rest.starts_with("{line}")) {
      text += std::to_string(line);
      at = open + 6;
    } else if (rest.starts_with("{stored}")) {
      text.append(stored);
      at = open + 8;
    } else if (rest.starts_with("{path}")) {
      text.append(path);
      at = open + 6;
    } else {
      // Any other brace is plain text: "{x}" stays "{x}".
      text += '{';
      at = open + 1;
    }
  }
  // `at` never exceeds the pattern's size, so this substr cannot throw.
  text.append(pattern.substr(at));
  return text;
}

}  // namespace drevlin
