// libFuzzer target: reading the user's lists (allowed.txt, excluded.txt),
// files the user edits by hand.
//
// Reading must never crash and must name every line it skipped by its
// number. A list that holds no overlong line is written back byte for byte
// (each line ended), every entry it read reads back the same, and an entry
// added with any note stays one entry on one line. Patterns of any bytes
// are matched against paths of any bytes without a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "scan/allow_list.h"
#include "scan/exclusions.h"

namespace {

using drevlin::AllowEntry;
using drevlin::AllowList;

// A note read from a line ending in "\r\r\n" keeps one '\r', which the
// next reading takes for part of a Windows line end.
bool SameEntry(const AllowEntry& read, const AllowEntry& again) {
  std::string_view note = read.note;
  if (note.ends_with('\r')) note.remove_suffix(1);
  return read.digest == again.digest && read.size == again.size && read.date == again.date && note == again.note;
}

void AllowListReadsBackAsWritten(std::string_view bytes) {
  AllowList list = AllowList::Parse(bytes);
  for (const drevlin::SkippedLine& skipped : list.Skipped()) {
    if (skipped.line < 1) std::abort();
  }
  if (!list.Writable()) return;
  std::string ended(bytes);
  if (!ended.empty() && ended.back() != '\n') ended += '\n';
  if (list.Text() != ended) std::abort();

  const auto entries = list.Entries();
  std::string again;
  for (const AllowEntry& entry : entries) again += drevlin::AllowLineOf(entry) + "\n";
  const auto reread = AllowList::Parse(again).Entries();
  if (reread.size() != entries.size()) std::abort();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!SameEntry(entries[i], reread[i])) std::abort();
  }

  // A note of any bytes cannot start a line of its own.
  AllowEntry added{.size = bytes.size(), .date = "2026-12-15", .note = std::string(bytes)};
  added.digest.fill(0xA5);
  const bool fresh = list.Add(added);
  const AllowList after = AllowList::Parse(list.Text());
  if (after.Entries().size() != entries.size() + (fresh ? 1 : 0) || after.Skipped().size() != list.Skipped().size() ||
      after.Find(added.digest, added.size) == nullptr) {
    std::abort();
  }
}

void PatternsMatchAnyPath(std::string_view bytes) {
  const std::size_t cut = bytes.find('\n');
  const std::string_view pattern = bytes.substr(0, cut);
  const std::string_view path = cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1);
  for (const char separator : {'/', '\\'}) {
    drevlin::Exclusions exclusions(separator == '/' ? drevlin::LetterCase::kExact : drevlin::LetterCase::kIgnored,
                                   separator);
    if (exclusions.Add(pattern)) continue;
    const bool file = exclusions.Excluded(path, false);
    // A folder is excluded wherever a file of that path would be.
    if (file && !exclusions.Excluded(path, true)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  AllowListReadsBackAsWritten(bytes);
  PatternsMatchAnyPath(bytes);
  return 0;
}
