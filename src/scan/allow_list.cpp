#include "scan/allow_list.h"

#include <charconv>
#include <cstring>
#include <system_error>

#include "platform/config_folder.h"
#include "platform/folder_temp_file.h"
#include "platform/owned_file_lines.h"
#include "platform/path_separator.h"
#include "platform/read_only_file.h"
#include "rating/work_buffer.h"
#include "scan/archive_member.h"
#include "scan/quarantine_manifest.h"
#include "scan/quarantine_vault.h"

namespace drevlin {

namespace {

constexpr std::size_t kDigestDigits = 64;
constexpr std::size_t kDateSize = 10;  // YYYY-MM-DD
constexpr std::string_view kNoteMark = "  ";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int Number(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// "YYYY-MM-DD" with a month and a day that can be.
bool IsDate(std::string_view text) {
  // The length is tested first, so the fixed positions below exist. Days are not matched to
  // months: 2023-02-31 passes, 2023-13-01 does not.
  if (text.size() != kDateSize || text[4] != '-' || text[7] != '-') return false;
  for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!IsDigit(text[i])) return false;
  }
  const int month = Number(text.substr(5, 2));
  const int day = Number(text.substr(8, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Whether the line holds no entry by design: blank, or a '#' comment.
bool IsBlankOrComment(std::string_view text) {
  // Leading spaces and tabs are skipped, so an indented '#' is a comment too.
  const std::size_t first = text.find_first_not_of(" \t");
  return first == std::string_view::npos || text[first] == '#';
}

// The entry a line (its '\r' taken off) holds, or why it holds none.
std::optional<ListLineFault> ParseEntry(std::string_view text, AllowEntry& entry) {
  // Reads from left to right, cutting off each part once it is accepted. On a fault, entry may
  // already hold the earlier parts, so callers must not use it then.
  if (text.size() < kDigestDigits || !ParseHexDigest(text.substr(0, kDigestDigits), entry.digest)) {
    return ListLineFault::kBadDigest;
  }
  text.remove_prefix(kDigestDigits);
  if (!text.empty() && text[0] != ' ') return ListLineFault::kBadDigest;  // more than 64 digits, or no space
  if (text.empty()) return ListLineFault::kBadSize;
  text.remove_prefix(1);
  std::size_t digits = 0;
  while (digits < text.size() && IsDigit(text[digits])) ++digits;
  if (digits == 0 || (digits < text.size() && text[digits] != ' ')) return ListLineFault::kBadSize;
  // The digits are already checked, so what can still fail here is a number too large for 64 bits.
  const auto [end, error] = std::from_chars(text.data(), text.data() + digits, entry.size);
  if (error != std::errc() || end != text.data() + digits) return ListLineFault::kBadSize;
  text.remove_prefix(digits);

  if (text.empty()) return std::nullopt;
  // Two spaces straight after the size mean that there is a note but no date.
  if (text.starts_with(kNoteMark)) {
    entry.note = std::string(text.substr(kNoteMark.size()));
    return std::nullopt;
  }
  // One space: the date, then the end or the note's two spaces.
  const std::string_view date = text.substr(1, kDateSize);
  // The rest may be shorter than a date, and remove_prefix must not go past the end. A lone
  // trailing space thus yields an empty date and kBadField.
  text.remove_prefix(std::min(text.size(), 1 + kDateSize));
  if (!IsDate(date) || !(text.empty() || text.starts_with(kNoteMark))) return ListLineFault::kBadField;
  entry.date = std::string(date);
  if (!text.empty()) entry.note = std::string(text.substr(kNoteMark.size()));
  return std::nullopt;
}

// The note as one line: a control character would end the line early or
// hide text on a terminal.
std::string OneLineNote(std::string note) {
  for (char& c : note) {
    // Bytes of UTF-8 text above 0x7F would be negative in a signed char and pass for control
    // characters without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return note;
}

std::string ListPath(const std::string& configPath) {
  return WithTrailingSeparator(configPath) + std::string(kAllowListName);
}

// Whether `name` has the form of a replacing write's temporary file:
// "." kWriteTempStem "." and the ten lower-case letters and digits of
// TempNames. Nothing else is ever taken for one.
bool IsWriteTemporary(std::string_view name) {
  constexpr std::size_t kRandomPart = 10;
  const std::string prefix = "." + std::string(kWriteTempStem) + ".";
  if (name.size() != prefix.size() + kRandomPart || !name.starts_with(prefix)) return false;
  for (const char c : name.substr(prefix.size())) {
    if (!IsDigit(c) && !(c >= 'a' && c <= 'z')) return false;
  }
  return true;
}

// Removes the temporaries of replacing writes a crash cut short. Every
// write into the configuration folder is made under its lock, so with the
// lock held no write is under way: a temporary there now is stale. Only
// plain files of that form go; a link of such a name is left as it is
// (removing it would harm nothing, but nothing of ours is ever a link).
// Best effort: a change goes on whatever is left.
void RemoveStaleWrites(const Folder& config) {
  const auto names = config.Names();
  if (!names) return;
  for (const std::string& name : *names) {
    if (!IsWriteTemporary(name)) continue;
    const auto entry = config.Look(name);
    if (entry && entry->kind == EntryKind::kFile) (void)config.RemoveFile(name);
  }
}

// The span points into `text`, which must outlive it; ChangeAllowListIn keeps the joined text in a
// local for that reason.
std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::size_t AllowList::DigestHash::operator()(const Sha256Digest& digest) const noexcept {
  // A digest's bytes are already evenly spread.
  std::size_t value = 0;
  std::memcpy(&value, digest.data(), sizeof value);
  return value;
}

// The reverse of ParseEntry. Without a date, the note's two spaces follow the size directly, which
// is how the parser tells the two forms apart.
std::string AllowLineOf(const AllowEntry& entry) {
  std::string line = HexText(entry.digest);
  line += ' ';
  line += std::to_string(entry.size);
  if (!entry.date.empty()) {
    line += ' ';
    line += entry.date;
  }
  if (!entry.note.empty()) {
    line += kNoteMark;
    line += entry.note;
  }
  return line;
}

AllowList AllowList::Parse(std::string_view text, const std::string& path) {
  AllowList list;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // With no '\n' left, end is npos and substr takes the rest. A final '\n' adds no extra blank
    // line: "a\nb\n" gives two lines.
    const std::string_view line = text.substr(0, end);
    const bool tooLong = line.size() > kMaxListLine;
    list.TakeLine(++number, tooLong ? std::string_view() : line, tooLong, path);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return list;
}

void AllowList::TakeLine(int number, std::string_view text, bool tooLong, const std::string& path) {
  if (tooLong) {
    // The line's text is not kept, so writing the list back would drop it; ChangeAllowListIn
    // refuses on this flag.
    writable_ = false;
    skipped_.push_back({path, number, ListLineFault::kTooLong});
    return;
  }
  // Copied before the '\r' comes off, so Text() gives the line back with its own ending.
  Line line{.text = std::string(text)};
  // A list edited on Windows may end its lines in "\r\n".
  if (text.ends_with('\r')) text.remove_suffix(1);
  if (!IsBlankOrComment(text)) {
    if (const auto fault = ParseEntry(text, line.entry)) {
      skipped_.push_back({path, number, *fault});
    } else {
      line.isEntry = true;
      // lines_.size() is the position this line gets from the push_back below. emplace adds to a
      // multimap, so duplicates are all indexed.
      byDigest_.emplace(line.entry.digest, lines_.size());
      sizes_.insert(line.entry.size);
    }
  }
  lines_.push_back(std::move(line));
}

void AllowList::Index() {
  // Erasing lines shifts the positions of those after them, so both indexes are built anew from
  // the lines.
  byDigest_.clear();
  sizes_.clear();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (!lines_[i].isEntry) continue;
    byDigest_.emplace(lines_[i].entry.digest, i);
    sizes_.insert(lines_[i].entry.size);
  }
}

const AllowEntry* AllowList::Find(const Sha256Digest& digest, std::uint64_t size) const {
  const AllowEntry* found = nullptr;
  const auto [first, last] = byDigest_.equal_range(digest);
  for (auto at = first; at != last; ++at) {
    const AllowEntry& entry = lines_[at->second].entry;
    // The first line wins, whichever order the index keeps.
    if (entry.size == size && (found == nullptr || &entry < found)) found = &entry;
  }
  return found;
}

Result<const AllowEntry*> AllowList::FindFile(ReadOnlyFile& file) const {
  if (!sizes_.contains(file.Size())) return nullptr;
  const auto hashed = HashFile(file);
  // A failed read is returned as an error, so callers can tell it from nullptr, which means not
  // listed.
  if (!hashed) return hashed.error();
  // The size the digest was taken over, should the file have changed since
  // it was opened.
  return Find(hashed->digest, hashed->size);
}

std::vector<AllowEntry> AllowList::Entries() const {
  std::vector<AllowEntry> entries;
  for (const Line& line : lines_) {
    if (line.isEntry) entries.push_back(line.entry);
  }
  return entries;
}

bool AllowList::Add(AllowEntry entry) {
  if (Find(entry.digest, entry.size) != nullptr) return false;
  entry.note = OneLineNote(std::move(entry.note));
  // A date the parser would reject is dropped, since writing it would turn the new line into a
  // damaged one.
  if (!IsDate(entry.date)) entry.date.clear();
  std::string text = AllowLineOf(entry);
  if (text.size() > kMaxListLine) {
    const std::size_t over = text.size() - kMaxListLine;
    // The note gives up what the line is over by: 10 bytes too many with a 50-byte note asks for
    // 40. If the note is not longer than the excess, 0 is asked for.
    entry.note = ShortenedName(entry.note, entry.note.size() > over ? entry.note.size() - over : 0);
    text = AllowLineOf(entry);
  }
  // Both indexes are updated before the push_back, while lines_.size() is still the new line's
  // position and entry has not been moved from.
  byDigest_.emplace(entry.digest, lines_.size());
  sizes_.insert(entry.size);
  lines_.push_back({.text = std::move(text), .isEntry = true, .entry = std::move(entry)});
  return true;
}

std::size_t AllowList::Remove(const Sha256Digest& digest) {
  const std::size_t before = lines_.size();
  // isEntry matters here: a line with a good digest but a bad size has its digest filled in, yet
  // must stay as the user wrote it.
  std::erase_if(lines_, [&](const Line& line) { return line.isEntry && line.entry.digest == digest; });
  const std::size_t removed = before - lines_.size();
  if (removed != 0) Index();
  return removed;
}

std::string AllowList::Text() const {
  std::string text;
  for (const Line& line : lines_) {
    text += line.text;
    // A last line that had no '\n' in the file gains one here.
    text += '\n';
  }
  return text;
}

Result<AllowList> ReadAllowList(const Folder& config, const std::string& configPath, RefusedOwner* refused) {
  const std::string path = ListPath(configPath);
  AllowList list;
  const auto read = ReadOwnedFileLines(
      config, kAllowListName, path, kMaxListLine,
      [&](const FileLine& line) { list.TakeLine(line.number, line.text, line.tooLong, path); }, refused);
  if (!read) return read.error();
  return list;
}

Result<AllowList> LoadAllowList(RefusedOwner* refused) {
  auto config = OpenConfigFolder(ConfigOpen::kExisting, refused);
  if (!config) {
    // Only a missing folder counts as an empty list; other failures reach the caller, who would
    // otherwise take an unreadable list for an empty one.
    if (config.error().Is(std::errc::no_such_file_or_directory)) return AllowList();
    return std::move(config).error();
  }
  return ReadAllowList(*config, ConfigFolderPath().value_or(std::string()), refused);
}

Result<AllowList> ChangeAllowListIn(const Folder& config, const std::string& configPath,
                                    const std::function<bool(AllowList&)>& change, RefusedOwner* refused) {
  if (const Status locked = config.Lock(); !locked) return locked.error().During(Operation::kLock, configPath);
  RemoveStaleWrites(config);
  auto list = ReadAllowList(config, configPath, refused);
  if (!list) return list;
  const std::string path = ListPath(configPath);
  if (!list->Writable()) return Error::Of(ErrorKind::kListLineTooLong, Operation::kWrite, path);
  if (!change(*list)) return list;
  const std::string text = list->Text();
  if (const Status written = config.ReplaceFile(kAllowListName, BytesOf(text), 0600); !written) {
    return written.error().During(Operation::kWrite, path);
  }
  return list;
}

Result<AllowList> ChangeAllowList(const std::function<bool(AllowList&)>& change, RefusedOwner* refused) {
  auto config = OpenConfigFolder(ConfigOpen::kCreate, refused);
  if (!config) return std::move(config).error();
  return ChangeAllowListIn(*config, ConfigFolderPath().value_or(std::string()), change, refused);
}

Result<AllowEntry> AllowEntryForFile(const std::string& path, std::string note, std::int64_t now) {
  // A member as findings name it ("a.zip!x.exe") is marked by its own content.
  if (const auto member = SplitMemberName(path)) {
    const auto buffer = WorkBuffer::Allocate();
    if (!buffer) return Error::System(std::make_error_code(std::errc::not_enough_memory), Operation::kRead, path);
    AllowEntry entry{.date = UtcTimeText(now).substr(0, kDateSize), .note = std::move(note)};
    const Status found = FindMember(*member, *buffer, {}, [&](const ArchiveMember& m) {
      entry.digest = Sha256Of(m.bytes);
      entry.size = m.bytes.size();
    });
    if (!found) return found.error().During(Operation::kRead, path);
    return entry;
  }
  auto file = ReadOnlyFile::Open(path);
  if (!file) return file.error().During(Operation::kRead, path);
  const auto hashed = HashFile(*file);
  if (!hashed) return hashed.error().During(Operation::kRead, path);
  return AllowEntry{.digest = hashed->digest,
                    .size = hashed->size,
                    .date = UtcTimeText(now).substr(0, kDateSize),
                    .note = std::move(note)};
}

}  // namespace drevlin
