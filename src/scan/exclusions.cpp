#include "scan/exclusions.h"

#include <system_error>

#include "platform/config_folder.h"
#include "platform/owned_file_lines.h"

namespace drevlin {

namespace {

constexpr std::string_view kAnyDepth = "**";

char Folded(char c, LetterCase letterCase) {
  return letterCase == LetterCase::kIgnored && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The bytes of the character at the start of `text`: a whole UTF-8
// sequence when it is one, else one byte.
std::size_t CharacterSize(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t size = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
  if (size > text.size()) return 1;
  for (std::size_t i = 1; i < size; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
  }
  return size;
}

// The names of `path` split at `separators`, empty and "." names left out.
std::vector<std::string_view> Names(std::string_view path, std::string_view separators) {
  std::vector<std::string_view> names;
  while (!path.empty()) {
    const std::size_t end = path.find_first_of(separators);
    const std::string_view name = path.substr(0, end);
    if (!name.empty() && name != ".") names.push_back(name);
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return names;
}

}  // namespace

Exclusions::Exclusions(LetterCase letterCase, char separator)
    // Where the system separates with '\', no name can hold one: in a
    // pattern it is a separator too.
    : letterCase_(letterCase), separators_(separator == '/' ? "/" : std::string("/") + separator) {}

std::optional<ListLineFault> Exclusions::Add(std::string_view text) {
  Pattern pattern;
  pattern.foldersOnly = !text.empty() && separators_.find(text.back()) != std::string::npos;
  for (const std::string_view name : Names(text, separators_)) {
    if (name == "..") return ListLineFault::kParentInPattern;
    // "**/**" says no more than "**".
    if (name == kAnyDepth && !pattern.names.empty() && pattern.names.back() == kAnyDepth) continue;
    std::string folded(name);
    for (char& c : folded) c = Folded(c, letterCase_);
    pattern.names.push_back(std::move(folded));
  }
  if (pattern.names.empty()) return ListLineFault::kEmptyPattern;
  patterns_.push_back(std::move(pattern));
  return std::nullopt;
}

bool Exclusions::NameMatches(std::string_view glob, std::string_view name) const {
  // Each '*' tried with as little as it can take first; on a mismatch the
  // last '*' takes one character more. A later '*' can take whatever an
  // earlier one would, so only the last needs going back to.
  std::size_t g = 0;
  std::size_t n = 0;
  std::size_t starG = std::string_view::npos;
  std::size_t starN = 0;
  while (n < name.size()) {
    if (g < glob.size() && glob[g] == '*') {
      starG = g++;
      starN = n;
    } else if (g < glob.size() && glob[g] == '?') {
      ++g;
      n += CharacterSize(name.substr(n));
    } else if (g < glob.size() && glob[g] == Folded(name[n], letterCase_)) {
      ++g;
      ++n;
    } else if (starG != std::string_view::npos) {
      g = starG + 1;
      starN += CharacterSize(name.substr(starN));
      n = starN;
    } else {
      return false;
    }
  }
  while (g < glob.size() && glob[g] == '*') ++g;
  return g == glob.size();
}

bool Exclusions::Matches(const Pattern& pattern, const std::vector<std::string_view>& names, std::size_t count,
                         bool isFolder) const {
  if (pattern.foldersOnly && !isFolder) return false;
  // The names as the characters of NameMatches, with "**" for '*'.
  const std::vector<std::string>& globs = pattern.names;
  std::size_t g = 0;
  std::size_t n = 0;
  std::size_t starG = std::string_view::npos;
  std::size_t starN = 0;
  while (n < count) {
    if (g < globs.size() && globs[g] == kAnyDepth) {
      starG = g++;
      starN = n;
    } else if (g < globs.size() && NameMatches(globs[g], names[n])) {
      ++g;
      ++n;
    } else if (starG != std::string_view::npos) {
      g = starG + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (g < globs.size() && globs[g] == kAnyDepth) ++g;
  return g == globs.size();
}

bool Exclusions::Excluded(std::string_view relativePath, bool isFolder) const {
  if (patterns_.empty()) return false;
  const std::vector<std::string_view> names = Names(relativePath, separators_);
  // The entry itself, then each folder it lies in.
  for (std::size_t count = names.size(); count > 0; --count) {
    const bool folder = count < names.size() || isFolder;
    for (const Pattern& pattern : patterns_) {
      if (Matches(pattern, names, count, folder)) return true;
    }
  }
  return false;
}

void Exclusions::TakeLine(int number, std::string_view text, bool tooLong, const std::string& path) {
  if (tooLong) {
    skipped_.push_back({path, number, ListLineFault::kTooLong});
    return;
  }
  // Blanks around a pattern (and the '\r' of a list edited on Windows) are
  // no part of it.
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos || text[first] == '#') return;
  text = text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
  if (const auto fault = Add(text)) skipped_.push_back({path, number, *fault});
}

Result<Exclusions> ReadExclusions(const Folder& config, const std::string& configPath, RefusedOwner* refused,
                                  LetterCase letterCase) {
  const std::string path = WithTrailingSeparator(configPath) + std::string(kExclusionListName);
  Exclusions exclusions(letterCase);
  const auto read = ReadOwnedFileLines(
      config, kExclusionListName, path, kMaxListLine,
      [&](const FileLine& line) { exclusions.TakeLine(line.number, line.text, line.tooLong, path); }, refused);
  if (!read) return read.error();
  return exclusions;
}

Result<Exclusions> LoadExclusions(RefusedOwner* refused) {
  auto config = OpenConfigFolder(ConfigOpen::kExisting, refused);
  if (!config) {
    if (config.error().Is(std::errc::no_such_file_or_directory)) return Exclusions();
    return std::move(config).error();
  }
  return ReadExclusions(*config, ConfigFolderPath().value_or(std::string()), refused);
}

}  // namespace drevlin
