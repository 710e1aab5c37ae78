#include "cli/progress_line.h"

#include "cli/terminal_text.h"
#include "text/cli_texts.h"

namespace drevlin::cli {

namespace {

constexpr std::size_t kUnknownColumns = 80;
constexpr std::string_view kLeftOut = "...";

// Whether `byte` continues a UTF-8 character rather than starting one.
bool Continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The end of `text` that takes at most `width` columns, whole characters only.
std::string_view EndWithin(std::string_view text, std::size_t width) {
  std::size_t start = text.size(), taken = 0;
  while (start > 0) {
    std::size_t previous = start - 1;
    while (previous > 0 && Continues(text[previous])) --previous;
    taken += DisplayWidth(text.substr(previous, start - previous));
    if (taken > width) break;
    start = previous;
  }
  return text.substr(start);
}

}  // namespace

std::string ProgressLine(std::int32_t files, std::string_view path, std::size_t columns, Language language) {
  // The last column stays free: a line that fills it wraps on some terminals.
  const std::size_t room = (columns == 0 ? kUnknownColumns : columns) - 1;
  std::string line = CliSays(CliText::kFilesScanned, language, {{"count", std::to_string(files)}});
  const std::size_t used = DisplayWidth(line);
  if (used > room) return FitToWidth(line, room);
  if (used + 2 >= room) return line;
  const std::size_t left = room - used - 2;
  if (DisplayWidth(path) <= left) return line + "  " + std::string(path);
  if (left <= kLeftOut.size()) return line;
  return line + "  " + std::string(kLeftOut) + std::string(EndWithin(path, left - kLeftOut.size()));
}

}  // namespace drevlin::cli
