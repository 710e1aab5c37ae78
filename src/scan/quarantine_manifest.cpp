/*
 * Turns the quarantine's journal, one JSON object per line, into what is held and what was
 * announced but not yet settled, and builds the lines that are added to it. When read, bytes pass
 * through Feed, EndLine and ParseLine, which replays the events in file order on the maps that the
 * live calls (Intend, Take, Release and the rest) also change. Those live calls touch memory
 * alone: the line for the same event is built separately as text, and both have to happen for
 * memory and file to agree. Keys and optional fields written by PutRecord, StoredLine and
 * ReleaseIntentLine must match what the Parse functions accept.
 */
#include "scan/quarantine_manifest.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/path_separator.h"
#include "rating/rule_table.h"
#include "scan/json_fields.h"

namespace drevlin {

namespace {

using nlohmann::json;

// These words stand in manifests already on users' disks. Changing one makes ParseLine report the
// older lines as unknown events, and the files they name are then no longer seen as held.
constexpr std::string_view kQuarantined = "quarantined";
constexpr std::string_view kRestored = "restored";
constexpr std::string_view kIntent = "intent";
constexpr std::string_view kAbandoned = "abandoned";
constexpr std::string_view kRestoreIntent = "restore-intent";
constexpr std::string_view kDeleteIntent = "delete-intent";
constexpr std::string_view kDeleted = "deleted";

// Reads a text stored either as a JSON string under `key` or as an array of byte values under
// `key`_bytes, which can carry names that are not valid UTF-8. The array wins when both are there:
// [97, 255] gives the two bytes 'a' and 0xFF.
bool GetText(const json& object, const std::string& key, std::string& text) {
  if (const auto bytes = object.find(key + "_bytes"); bytes != object.end()) {
    if (!bytes->is_array()) return false;
    text.clear();
    for (const json& b : *bytes) {
      // The bound comes before the cast, which would otherwise turn 256 into a zero byte.
      if (!b.is_number_unsigned() || b.get<std::uint64_t>() > 255) return false;
      text.push_back(static_cast<char>(b.get<std::uint64_t>()));
    }
    return true;
  }
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return false;
  text = found->get_ref<const std::string&>();
  return true;
}

// Reads an integer and leaves `number` as it was unless the value fits its type. For a 32-bit
// owner, 4294967296 is refused instead of wrapping to 0, which would name another user.
template <typename Number>
bool GetNumber(const json& object, const char* key, Number& number) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return false;
  if constexpr (std::is_signed_v<Number>) {
    const auto value = found->get<std::int64_t>();
    if (value < std::numeric_limits<Number>::min() || value > std::numeric_limits<Number>::max()) return false;
    number = static_cast<Number>(value);
  } else {
    // The JSON library keeps a negative number as signed, so -1 stops here rather than becoming
    // the largest unsigned value.
    if (!found->is_number_unsigned()) return false;
    const auto value = found->get<std::uint64_t>();
    if (value > std::numeric_limits<Number>::max()) return false;
    number = static_cast<Number>(value);
  }
  return true;
}

// The mode is octal digits in a string: "644" gives 420. The whole string has to be used up, so
// "648", where parsing stops at the 8, is refused, as is a value with bits above 07777.
bool ParseMode(const json& object, std::uint32_t& mode) {
  const auto found = object.find("mode");
  if (found == object.end() || !found->is_string()) return false;
  const std::string& text = found->get_ref<const std::string&>();
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mode, 8);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty() && mode <= 07777;
}

// A name the table lacks makes its whole line damaged, so renaming or dropping a rule there loses
// the records that mention it.
std::optional<RuleId> RuleNamed(std::string_view name) {
  for (const RuleInfo& info : kRuleTable) {
    if (info.name == name) return info.id;
  }
  return std::nullopt;
}

// Appends to `rules`, which the callers pass in empty. The array must be present but may have no
// items; "section" and "sections" may be missing, and then keep the values a new RuleHit has.
bool ParseRules(const json& object, std::vector<RuleHit>& rules) {
  const auto found = object.find("rules");
  if (found == object.end() || !found->is_array()) return false;
  for (const json& item : *found) {
    if (!item.is_object() || !item.contains("rule") || !item["rule"].is_string()) return false;
    const auto id = RuleNamed(item["rule"].get_ref<const std::string&>());
    // The rule given here only fills the place until the name has been looked up and found.
    RuleHit hit{RuleId::kH1, 0};
    if (!id || !GetNumber(item, "points", hit.points)) return false;
    hit.rule = *id;
    if (item.contains("section") && !GetNumber(item, "section", hit.section)) return false;
    if (item.contains("sections") && (!GetNumber(item, "sections", hit.sections) || hit.sections < 1)) return false;
    rules.push_back(hit);
  }
  return true;
}

// An archive's member findings (optional: older records and plain files
// have none). Each is a whole object or the line is damaged.
bool ParseMembers(const json& object, QuarantineRecord& record) {
  if (const auto found = object.find("members"); found != object.end()) {
    if (!found->is_array()) return false;
    for (const json& item : *found) {
      MemberRecord member;
      if (!item.is_object() || !GetText(item, "member", member.member) || !GetNumber(item, "percent", member.percent) ||
          !ParseRules(item, member.rules)) {
        return false;
      }
      record.members.push_back(std::move(member));
    }
  }
  // Read apart from "members", since a record may have room for none of them: with three members
  // and none fitting, the line has no "members" but a count of 3.
  return !object.contains("members_left_out") || GetNumber(object, "members_left_out", record.membersLeftOut);
}

// The fields a quarantined line and an intent share; an intent has no
// SHA-256 yet but names the rated file.
bool ParseRecord(const json& line, bool intent, QuarantineRecord& record) {
  // When this fails, `record` may be half filled and has to be dropped, as ParseLine does. The
  // readable "time" is not read back; "unix_time" is what counts.
  if (!(GetText(line, "stored", record.stored) && GetText(line, "path", record.original) &&
        GetNumber(line, "unix_time", record.time) && GetNumber(line, "percent", record.percent) &&
        ParseRules(line, record.rules) && ParseMode(line, record.kept.mode) &&
        GetNumber(line, "owner", record.kept.owner) && GetNumber(line, "group", record.kept.group) &&
        GetNumber(line, "size", record.kept.size) && ParseMembers(line, record))) {
    return false;
  }
  if ((line.contains("root") || line.contains("root_bytes")) && !GetText(line, "root", record.root)) return false;
  if (line.contains("access") && !GetText(line, "access", record.kept.accessList)) return false;
  // The root's identity is taken whole or not at all: with "root_device" present, the real path
  // and the inode must be there too. The high half may be missing because PutRecord leaves out a
  // zero.
  if (line.contains("root_device")) {
    FileIdentity id;
    if (!GetText(line, "root_real", record.rootReal) || !GetNumber(line, "root_device", id.device) ||
        !GetNumber(line, "root_inode", id.inode) ||
        (line.contains("root_inode_high") && !GetNumber(line, "root_inode_high", id.inodeHigh))) {
      return false;
    }
    record.rootId = id;
  }
  if (intent) {
    // An intent's line has one size, which is both the size the file was rated with and the size
    // expected in the vault.
    record.rated.size = record.kept.size;
    // "temp" came later: an older intent has none.
    if ((line.contains("temp") || line.contains("temp_bytes")) && !GetText(line, "temp", record.copyTemp)) return false;
    return GetNumber(line, "device", record.rated.device) && GetNumber(line, "inode", record.rated.inode);
  }
  // A quarantined line without a readable digest is damaged, unlike an intent, which is written
  // before the digest is known.
  std::string digest;
  return GetText(line, "sha256", digest) && ParseHexDigest(digest, record.kept.digest);
}

// A restore's intent: where it goes and the copy's name on the way.
bool ParseRestoreIntent(const json& line, ReleaseIntent& intent) {
  // The high half and the temporary name are optional because ReleaseIntentLine omits them when
  // zero or empty.
  if (!(GetText(line, "stored", intent.stored) && GetText(line, "to", intent.to) &&
        GetNumber(line, "folder_device", intent.folder.device) && GetNumber(line, "folder_inode", intent.folder.inode))) {
    return false;
  }
  if (line.contains("folder_inode_high") && !GetNumber(line, "folder_inode_high", intent.folder.inodeHigh)) return false;
  return !(line.contains("temporary") || line.contains("temporary_bytes")) ||
         GetText(line, "temporary", intent.temporary);
}

// What a record's object is written for: an intent's line (the rated
// file, no SHA-256 yet), a quarantined line, or the listing.
enum class RecordFor : std::uint8_t { kIntent, kQuarantined, kListing };

// One record's object, its keys in sorted order. The listing has no event,
// root identity or time in seconds, but the level in words.
void PutRecord(JsonWriter& w, const QuarantineRecord& record, RecordFor as, std::string_view level = {}) {
  const bool intent = as == RecordFor::kIntent;
  const bool listed = as == RecordFor::kListing;
  w.BeginObject();
  // Left out when empty, and ParseRecord accepts its absence; a field added here as optional needs
  // the same leniency there.
  if (!record.kept.accessList.empty()) PutExactText(w, "access", record.kept.accessList);
  if (intent) {
    w.Key("device");
    w.Number(record.rated.device);
  }
  if (!listed) {
    w.Key("event");
    w.String(intent ? kIntent : kQuarantined);
  }
  w.Key("group");
  w.Number(record.kept.group);
  if (intent) {
    w.Key("inode");
    w.Number(record.rated.inode);
  }
  if (listed) {
    w.Key("level");
    w.String(level);
  }
  if (!record.members.empty()) {
    w.Key("members");
    w.BeginArray();
    for (const MemberRecord& member : record.members) {
      w.BeginObject();
      PutExactText(w, "member", member.member);
      w.Key("percent");
      w.Number(member.percent);
      w.Key("rules");
      PutRuleHits(w, member.rules);
      w.EndObject();
    }
    w.EndArray();
  }
  if (record.membersLeftOut > 0) {
    w.Key("members_left_out");
    w.Number(record.membersLeftOut);
  }
  w.Key("mode");
  w.String(OctalMode(record.kept.mode));
  w.Key("owner");
  w.Number(record.kept.owner);
  PutExactText(w, "path", record.original);
  w.Key("percent");
  w.Number(record.percent);
  if (!record.root.empty()) PutExactText(w, "root", record.root);
  // "root_real" goes out only together with the identity, which is also the only case in which
  // ParseRecord looks for it.
  if (!listed && record.rootId) {
    w.Key("root_device");
    w.Number(record.rootId->device);
    w.Key("root_inode");
    w.Number(record.rootId->inode);
    if (record.rootId->inodeHigh != 0) {
      w.Key("root_inode_high");
      w.Number(record.rootId->inodeHigh);
    }
    PutExactText(w, "root_real", record.rootReal);
  }
  w.Key("rules");
  PutRuleHits(w, record.rules);
  if (!intent) {
    w.Key("sha256");
    w.String(HexText(record.kept.digest));
  }
  w.Key("size");
  w.Number(record.kept.size);
  PutExactText(w, "stored", record.stored);
  if (intent && !record.copyTemp.empty()) PutExactText(w, "temp", record.copyTemp);
  w.Key("time");
  w.String(UtcTimeText(record.time));
  if (!listed) {
    w.Key("unix_time");
    w.Number(record.time);
  }
  w.EndObject();
}

// One manifest line: `put` writes its object, keys in sorted order.
template <class Put>
std::string Line(Put put) {
  // The line break comes last, so a line cut short lacks it and Finish can tell. The object itself
  // must stay on one line, since Feed cuts at every '\n'.
  std::string out;
  JsonWriter w(out, -1);
  put(w);
  out += '\n';
  return out;
}

// A line of `event` that names only its stored file, and when that happened.
std::string StoredLine(std::string_view event, std::string_view stored, std::optional<std::int64_t> time = {},
                       std::string_view to = {}) {
  // When replayed, such a line counts through its event and stored name alone; the time and `to`
  // are for whoever reads the file.
  return Line([&](JsonWriter& w) {
    w.BeginObject();
    w.Key("event");
    w.String(event);
    PutExactText(w, "stored", stored);
    if (time) {
      w.Key("time");
      w.String(UtcTimeText(*time));
    }
    if (!to.empty()) PutExactText(w, "to", to);
    if (time) {
      w.Key("unix_time");
      w.Number(*time);
    }
    w.EndObject();
  });
}

}  // namespace

// Works for times before 1970 as well. 951782400 is day 11016 with no seconds left over and gives
// 2000-02-29T00:00:00Z; the steps below follow that value.
std::string UtcTimeText(std::int64_t seconds) {
  // Days to a civil date (proleptic Gregorian), after H. Hinnant's algorithm.
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Division rounds toward zero, so a negative time needs its remainder moved into 0 to 86399: -1
  // becomes day -1 and second 86399, which is 1969-12-31T23:59:59Z.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Counts days from 0000-03-01 instead of 1970-01-01. With years starting in March, the leap day
  // is the last day of its year and shifts no other date. 11016 becomes 730484.
  days += 719468;
  // An era is 400 years, or 146097 days. The subtraction makes the division round down for
  // negative days too. 730484 lies in era 4, as its day 146096, the last one.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  // Takes the leap days out before dividing by 365, so the result stays within 0 to 399. Day
  // 146096 gives 145999 / 365 = 399; without the last correction it would give 400.
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March as 0, and five of them in a row from there have 153 days. Day of year
  // 365 gives month 11 and, below, day 365 - 337 + 1 = 29.
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the year that began the March before, so they need one more:
  // 399 + 1600 + 1 = 2000.
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return text;
}

// This is the wall clock, which can be set back, so the order of events is taken from line numbers
// and not from these times.
std::int64_t UnixTimeNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A stored name is joined to the quarantine folder's path, so it must be one plain name there, and
// not the manifest's own, or a record could lead to a file outside or to the manifest itself.
bool IsPlainStoredName(std::string_view name) {
  // Where '\\' separates folders, ':' would name a stream of another file.
  const char windowsOnly = kPathSeparator == '\\' ? ':' : '/';
  // The array holds a '\0' on purpose, hence the explicit length below: taken as a C string, it
  // would end before that character and names containing it would pass.
  const char notInAName[] = {'/', kPathSeparator, windowsOnly, '\0'};
  return !name.empty() && name != "." && name != ".." && name != kManifestName &&
         name.find_first_of(std::string_view(notInAName, sizeof notInAName)) == std::string_view::npos;
}

QuarantineManifest QuarantineManifest::Parse(std::string_view bytes) {
  Reader reader;
  reader.Feed(bytes);
  return std::move(reader).Finish();
}

// Pieces may end anywhere, even inside a character; `line_` carries the unfinished line over to
// the next call. The length is checked before appending, so `line_` never grows past kMaxLine.
void QuarantineManifestReader::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    if (!overlong_ && line_.size() + piece.size() > QuarantineManifest::kMaxLine) {
      // No record is this long: the rest of the line is passed over unread.
      overlong_ = true;
      line_.clear();
    }
    if (!overlong_) line_.append(piece);
    // Without a line end the line stays open until a later call or Finish.
    if (end == std::string_view::npos) return;
    EndLine();
    bytes.remove_prefix(end + 1);
  }
}

// Empty and overlong lines are counted too, so the numbers in notes match the lines of the file.
void QuarantineManifestReader::EndLine() {
  const int number = ++manifest_.lines_;
  if (overlong_) {
    manifest_.damaged_.push_back({.kind = NoteKind::kLineTooLong, .line = number});
  } else if (!line_.empty()) {
    // An empty line ends one a failed write left open.
    manifest_.ParseLine(line_, number);
  }
  line_.clear();
  overlong_ = false;
}

// A last line without its '\n' is not parsed, even if its JSON happens to be complete.
// endsInsideALine_ records this because a line appended straight after such a tail would become
// part of it.
QuarantineManifest QuarantineManifestReader::Finish() && {
  if (overlong_ || !line_.empty()) {
    // A write cut short by a crash; it never held a whole record.
    manifest_.damaged_.push_back(
        {.kind = overlong_ ? NoteKind::kLineTooLong : NoteKind::kLineCutShort, .line = ++manifest_.lines_});
    manifest_.endsInsideALine_ = true;
  }
  return std::move(manifest_);
}

// Replays one event. A line that cannot be used is noted with its number, and the lines after it
// still count.
void QuarantineManifest::ParseLine(std::string_view text, int number) {
  auto damaged = [&](NoteKind kind, std::string stored = {}) {
    damaged_.push_back({.kind = kind, .line = number, .stored = std::move(stored)});
  };
  const json line = json::parse(text, nullptr, /*allow_exceptions=*/false);
  // Text that is not JSON yields a discarded value, which is no object and so ends here too.
  // Asking contains() first matters: `line` is const, and operator[] on a const object must not be
  // given a missing key.
  if (!line.is_object() || !line.contains("event") || !line["event"].is_string()) {
    damaged(NoteKind::kLineNotAnEntry);
    return;
  }
  const std::string& event = line["event"].get_ref<const std::string&>();
  QuarantineRecord record;
  // A nonzero number tells Intend and Take that the line is already counted.
  record.line = number;
  std::string stored;
  if (event == kQuarantined || event == kIntent) {
    if (!ParseRecord(line, event == kIntent, record)) {
      damaged(NoteKind::kLineBadField);
    } else if (!IsPlainStoredName(record.stored)) {
      damaged(NoteKind::kLineStoredOutside, record.stored);
    } else if (event == kIntent) {
      Intend(std::move(record));
    } else if (FindHeld(record.stored) != nullptr) {
      // Stored names are unique while held: two records for one stored
      // file cannot both be right, and the earlier could never be given back.
      damaged(NoteKind::kLineTakenTwice, record.stored);
    } else {
      Take(std::move(record));
    }
  } else if (event == kRestored) {
    if (!GetText(line, "stored", stored) || !ReleaseHeld(stored)) {
      damaged(NoteKind::kLineRestoreNotHeld, stored);
    }
  } else if (event == kAbandoned) {
    // An abandoned line may end a move into the quarantine or a release from it, so both maps are
    // cleared of the name; having no entry there is no damage.
    if (GetText(line, "stored", stored)) {
      pending_.erase(stored);
      pendingReleases_.erase(stored);
    }
  } else if (event == kRestoreIntent || event == kDeleteIntent) {
    ReleaseIntent intent{.kind = event == kDeleteIntent ? ReleaseIntent::Kind::kDelete : ReleaseIntent::Kind::kRestore,
                         .line = number};
    const bool parsed = event == kDeleteIntent ? GetText(line, "stored", intent.stored)
                                               : ParseRestoreIntent(line, intent);
    if (!parsed) {
      damaged(NoteKind::kLineBadField);
    } else if (FindHeld(intent.stored) == nullptr) {
      damaged(event == kDeleteIntent ? NoteKind::kLineDeleteNotHeld : NoteKind::kLineRestoreNotHeld, intent.stored);
    } else {
      // The map's key is copied first, because intent.stored leaves with the moved intent.
      std::string name = intent.stored;
      pendingReleases_.insert_or_assign(std::move(name), std::move(intent));
    }
  } else if (event == kDeleted) {
    if (!GetText(line, "stored", stored) || !ReleaseHeld(stored)) {
      damaged(NoteKind::kLineDeleteNotHeld, stored);
    }
  } else {
    damaged(NoteKind::kLineUnknownEvent);
  }
}

void QuarantineManifest::Intend(QuarantineRecord record) {
  if (record.line == 0) record.line = ++lines_;
  std::string name = record.stored;
  pending_.insert_or_assign(std::move(name), std::move(record));
}

void QuarantineManifest::Take(QuarantineRecord record) {
  if (record.line == 0) record.line = ++lines_;
  pending_.erase(record.stored);
  // A stored name is only reused once its earlier file has gone back.
  heldByName_[record.stored] = records_.size();
  // records_ and held_ grow together and share their index. The index in heldByName_ was taken
  // from the size before this append, so the order matters.
  records_.push_back(std::move(record));
  held_.push_back(true);
}

// A live call stands for one line appended to the file, hence the count, even if nothing was
// pending under the name.
void QuarantineManifest::Abandon(std::string_view stored) {
  ++lines_;
  pending_.erase(std::string(stored));
  pendingReleases_.erase(std::string(stored));
}

// ParseLine calls ReleaseHeld directly instead, since EndLine has already counted the line it
// reads.
void QuarantineManifest::Release(std::string_view stored) {
  ++lines_;
  ReleaseHeld(stored);
}

void QuarantineManifest::IntendRelease(ReleaseIntent intent) {
  if (intent.line == 0) intent.line = ++lines_;
  std::string name = intent.stored;
  pendingReleases_.insert_or_assign(std::move(name), std::move(intent));
}

void QuarantineManifest::Delete(std::string_view stored) {
  ++lines_;
  ReleaseHeld(stored);
}

// The record stays in records_ with its flag cleared, as erasing it would shift the indexes
// heldByName_ keeps for later ones. False means the name was not held.
bool QuarantineManifest::ReleaseHeld(std::string_view stored) {
  // Whatever was announced for it is done with it.
  pendingReleases_.erase(std::string(stored));
  const auto found = heldByName_.find(std::string(stored));
  if (found == heldByName_.end()) return false;
  held_[found->second] = false;
  heldByName_.erase(found);
  return true;
}

// In the order the files were taken in. The pointers lead into this manifest's own records, so
// they must not outlive it.
std::vector<const QuarantineRecord*> QuarantineManifest::Held() const {
  std::vector<const QuarantineRecord*> held;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (held_[i]) held.push_back(&records_[i]);
  }
  return held;
}

// Null also for a name that is merely announced by an intent, or whose file was restored or
// deleted.
const QuarantineRecord* QuarantineManifest::FindHeld(std::string_view stored) const {
  const auto found = heldByName_.find(std::string(stored));
  return found == heldByName_.end() ? nullptr : &records_[found->second];
}

// Returns copies, so the caller can settle them one by one while Take or Abandon erases from the
// map. Sorting by line gives the order in which they were announced.
std::vector<QuarantineRecord> QuarantineManifest::Pending() const {
  std::vector<QuarantineRecord> pending;
  for (const auto& [name, record] : pending_) pending.push_back(record);
  std::sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
  return pending;
}

std::vector<ReleaseIntent> QuarantineManifest::PendingReleases() const {
  std::vector<ReleaseIntent> pending;
  for (const auto& [name, intent] : pendingReleases_) pending.push_back(intent);
  std::sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
  return pending;
}

std::string QuarantineManifest::IntentLine(const QuarantineRecord& record) {
  return Line([&](JsonWriter& w) { PutRecord(w, record, RecordFor::kIntent); });
}

// The callers that fit a record to the manifest's limit measure this text and IntentLine's, line
// break included, so a field added to either counts there at once.
std::string QuarantineManifest::QuarantinedLine(const QuarantineRecord& record) {
  return Line([&](JsonWriter& w) { PutRecord(w, record, RecordFor::kQuarantined); });
}

std::string QuarantineManifest::AbandonedLine(std::string_view stored) { return StoredLine(kAbandoned, stored); }

std::string QuarantineManifest::RestoredLine(std::string_view stored, std::string_view to, std::int64_t time) {
  return StoredLine(kRestored, stored, time, to);
}

// A delete needs just the stored name. A restore also names its target folder by identity, so that
// finishing it later need not rely on the path alone.
std::string QuarantineManifest::ReleaseIntentLine(const ReleaseIntent& intent) {
  if (intent.kind == ReleaseIntent::Kind::kDelete) return StoredLine(kDeleteIntent, intent.stored);
  return Line([&](JsonWriter& w) {
    w.BeginObject();
    w.Key("event");
    w.String(kRestoreIntent);
    w.Key("folder_device");
    w.Number(intent.folder.device);
    w.Key("folder_inode");
    w.Number(intent.folder.inode);
    if (intent.folder.inodeHigh != 0) {
      w.Key("folder_inode_high");
      w.Number(intent.folder.inodeHigh);
    }
    PutExactText(w, "stored", intent.stored);
    if (!intent.temporary.empty()) PutExactText(w, "temporary", intent.temporary);
    PutExactText(w, "to", intent.to);
    w.EndObject();
  });
}

std::string QuarantineManifest::DeletedLine(std::string_view stored, std::int64_t time) {
  return StoredLine(kDeleted, stored, time);
}

// Writes into the caller's writer without a line break, so the object can stand inside a larger
// document. The level is passed in because a record holds only the percent.
void PutListedRecord(JsonWriter& w, const QuarantineRecord& record, std::string_view level) {
  PutRecord(w, record, RecordFor::kListing, level);
}

}  // namespace drevlin
