/*
 * Builds the menu lines that name the archives behind a set of list rows, doubling '&' after the
 * text is filled in, so one in a file name is covered too.
 */
#include "dialog/row_menu.h"

#include <algorithm>

#include "platform/display_text.h"
#include "text/fill.h"
#include "text/window_texts.h"

namespace drevlin {

// "A&B" becomes "A&&B"; text without '&' comes back unchanged.
std::string MenuItemText(std::string_view text) {
  std::string item;
  item.reserve(text.size());
  for (const char c : text) {
    if (c == '&') item += '&';
    item += c;
  }
  return item;
}

std::vector<std::string> ArchiveRowLines(const FindingList& shown, std::span<const int> rows, Language language) {
  std::vector<std::string> archives;  // each archive once, by its path on the disk
  std::vector<std::string> lines;
  for (const int row : rows) {
    if (!shown.Valid(row)) continue;
    const EntryPath& path = shown.At(row).path;
    if (!path.InArchive()) continue;
    const EntryPath archive = path.OnDisk();
    std::string whole = archive.Whole();
    // Whole paths are compared, so archives of the same name in different folders each count.
    if (std::find(archives.begin(), archives.end(), whole) != archives.end()) continue;
    // Recorded before the limit is checked, so archives without a line still count: five archives
    // give three lines, then a last one filled with 5 - 3 = 2.
    archives.push_back(std::move(whole));
    if (lines.size() == kMaxArchiveLines) continue;
    // The archive's own name: the row itself shows where it lies.
    lines.push_back(MenuItemText(Fill(TextOf(WindowText::kArchiveRows, language),
                                      {DisplayText(archive.Name()), std::to_string(shown.RowsOfSameFile(row))})));
  }
  if (archives.size() > lines.size()) {
    lines.push_back(Fill(TextOf(WindowText::kMoreArchives, language), {std::to_string(archives.size() - lines.size())}));
  }
  return lines;
}

}  // namespace drevlin
