#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/folder.h"
#include "platform/name_case.h"
#include "platform/owner_check.h"
#include "platform/path_separator.h"
#include "scan/list_line.h"

namespace drevlin {

// The list's name in the user's configuration folder: one pattern a line;
// blank lines and lines whose first character (blanks aside) is '#' say
// nothing.
inline constexpr std::string_view kExclusionListName = "excluded.txt";

// How the letters of a pattern meet those of a path.
enum class LetterCase : std::uint8_t {
  kExact,    // byte for byte
  kIgnored,  // A-Z as a-z (letters outside ASCII still byte for byte)
};
inline constexpr LetterCase kSystemLetterCase = kNamesIgnoreCase ? LetterCase::kIgnored : LetterCase::kExact;

// Paths below a scanned folder the user wants left alone, given as
// patterns matched against the whole path relative to that folder, written
// with '/' on every system (a '\' is taken as '/' where the system
// separates with it):
//   *    any run of characters within one name     (*.iso, build-*)
//   ?    one character (a whole UTF-8 sequence)
//   **   as a whole name: any number of folders, none too (**/cache, a/**/b)
// A pattern ending in '/' names folders only. An excluded folder excludes
// everything below it. A leading '/' is allowed and changes nothing: every
// pattern starts at the scanned folder.
class Exclusions {
 public:
  // `separator` is the one the walk's relative paths use.
  explicit Exclusions(LetterCase letterCase = kSystemLetterCase, char separator = kPathSeparator);

  // Adds `pattern`; why not when it names nothing (only separators) or
  // holds a ".." folder.
  std::optional<ListLineFault> Add(std::string_view pattern);
  bool Empty() const { return patterns_.empty(); }
  std::size_t Size() const { return patterns_.size(); }

  // Whether the entry at `relativePath` (below the scanned folder, in the
  // walk's separator) is excluded: a pattern matches it, or a folder it
  // lies in. `isFolder` says whether the entry is a folder. Asked before a
  // folder is entered or a file opened.
  bool Excluded(std::string_view relativePath, bool isFolder) const;

  // Lines of the list file skipped, and why.
  const std::vector<SkippedLine>& Skipped() const { return skipped_; }
  // Takes one line of the list file (for the reader).
  void TakeLine(int number, std::string_view text, bool tooLong, const std::string& path);

 private:
  struct Pattern {
    std::vector<std::string> names;  // "**" stands for any number of folders
    bool foldersOnly = false;
  };
  bool Matches(const Pattern& pattern, const std::vector<std::string_view>& names, std::size_t count,
               bool isFolder) const;
  bool NameMatches(std::string_view glob, std::string_view name) const;

  LetterCase letterCase_;
  std::string separators_;  // '/' and the walk's own
  std::vector<Pattern> patterns_;
  std::vector<SkippedLine> skipped_;
};

// The patterns in `config`, the configuration folder at `configPath`; none
// when it holds no list. Read through the owner and link checks of
// ReadOwnedFileLines; lines longer than kMaxListLine and patterns that name
// nothing are skipped and named.
Result<Exclusions> ReadExclusions(const Folder& config, const std::string& configPath, RefusedOwner* refused = nullptr,
                                  LetterCase letterCase = kSystemLetterCase);

// The user's patterns; none when there is no configuration folder or no
// list in it.
Result<Exclusions> LoadExclusions(RefusedOwner* refused = nullptr);

}  // namespace drevlin
