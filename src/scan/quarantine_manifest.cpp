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

constexpr std::string_view kQuarantined = "quarantined";
constexpr std::string_view kRestored = "restored";
constexpr std::string_view kIntent = "intent";
constexpr std::string_view kAbandoned = "abandoned";
constexpr std::string_view kRestoreIntent = "restore-intent";
constexpr std::string_view kDeleteIntent = "delete-intent";
constexpr std::string_view kDeleted = "deleted";

bool GetText(const json& object, const std::string& key, std::string& text) {
  if (const auto bytes = object.find(key + "_bytes"); bytes != object.end()) {
    if (!bytes->is_array()) return false;
    text.clear();
    for (const json& b : *bytes) {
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

template <typename Number>
bool GetNumber(const json& object, const char* key, Number& number) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return false;
  if constexpr (std::is_signed_v<Number>) {
    const auto value = found->get<std::int64_t>();
    if (value < std::numeric_limits<Number>::min() || value > std::numeric_limits<Number>::max()) return false;
    number = static_cast<Number>(value);
  } else {
    if (!found->is_number_unsigned()) return false;
    const auto value = found->get<std::uint64_t>();
    if (value > std::numeric_limits<Number>::max()) return false;
    number = static_cast<Number>(value);
  }
  return true;
}

bool ParseMode(const json& object, std::uint32_t& mode) {
  const auto found = object.find("mode");
  if (found == object.end() || !found->is_string()) return false;
  const std::string& text = found->get_ref<const std::string&>();
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mode, 8);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty() && mode <= 07777;
}

std::optional<RuleId> RuleNamed(std::string_view name) {
  for (const RuleInfo& info : kRuleTable) {
    if (info.name == name) return info.id;
  }
  return std::nullopt;
}

bool ParseRules(const json& object, std::vector<RuleHit>& rules) {
  const auto found = object.find("rules");
  if (found == object.end() || !found->is_array()) return false;
  for (const json& item : *found) {
    if (!item.is_object() || !item.contains("rule") || !item["rule"].is_string()) return false;
    const auto id = RuleNamed(item["rule"].get_ref<const std::string&>());
    RuleHit hit{RuleId::kH1, 0};
    if (!id || !GetNumber(item, "points", hit.points)) return false;
    hit.rule = *id;
    if (item.contains("section") && !GetNumber(item, "section", hit.section)) return false;
    if (item.contains("sections") && (!GetNumber(item, "sections", hit.sections) || hit.sections < 1)) return false;
    rules.push_back(hit);
  }
  return true;
}

// The fields a quarantined line and an intent share; an intent has no
// SHA-256 yet but names the rated file.
bool ParseRecord(const json& line, bool intent, QuarantineRecord& record) {
  if (!(GetText(line, "stored", record.stored) && GetText(line, "path", record.original) &&
        GetNumber(line, "unix_time", record.time) && GetNumber(line, "percent", record.percent) &&
        ParseRules(line, record.rules) && ParseMode(line, record.kept.mode) &&
        GetNumber(line, "owner", record.kept.owner) && GetNumber(line, "group", record.kept.group) &&
        GetNumber(line, "size", record.kept.size))) {
    return false;
  }
  if ((line.contains("root") || line.contains("root_bytes")) && !GetText(line, "root", record.root)) return false;
  if (line.contains("access") && !GetText(line, "access", record.kept.accessList)) return false;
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
    record.rated.size = record.kept.size;
    return GetNumber(line, "device", record.rated.device) && GetNumber(line, "inode", record.rated.inode);
  }
  std::string digest;
  return GetText(line, "sha256", digest) && ParseHexDigest(digest, record.kept.digest);
}

// A restore's intent: where it goes and the copy's name on the way.
bool ParseRestoreIntent(const json& line, ReleaseIntent& intent) {
  if (!(GetText(line, "stored", intent.stored) && GetText(line, "to", intent.to) &&
        GetNumber(line, "folder_device", intent.folder.device) && GetNumber(line, "folder_inode", intent.folder.inode))) {
    return false;
  }
  if (line.contains("folder_inode_high") && !GetNumber(line, "folder_inode_high", intent.folder.inodeHigh)) return false;
  return !(line.contains("temporary") || line.contains("temporary_bytes")) ||
         GetText(line, "temporary", intent.temporary);
}

void PutRootIdentity(json& line, const QuarantineRecord& record) {
  if (!record.rootId) return;
  PutExactText(line, "root_real", record.rootReal);
  line["root_device"] = record.rootId->device;
  line["root_inode"] = record.rootId->inode;
  if (record.rootId->inodeHigh != 0) line["root_inode_high"] = record.rootId->inodeHigh;
}

std::string Line(const json& object) { return object.dump(-1, ' ', false, json::error_handler_t::replace) + "\n"; }

}  // namespace

std::string UtcTimeText(std::int64_t seconds) {
  // Days to a civil date (proleptic Gregorian), after H. Hinnant's algorithm.
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return text;
}

std::int64_t UnixTimeNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool IsPlainStoredName(std::string_view name) {
  // Where '\\' separates folders, ':' would name a stream of another file.
  const char windowsOnly = kPathSeparator == '\\' ? ':' : '/';
  const char notInAName[] = {'/', kPathSeparator, windowsOnly, '\0'};
  return !name.empty() && name != "." && name != ".." && name != kManifestName &&
         name.find_first_of(std::string_view(notInAName, sizeof notInAName)) == std::string_view::npos;
}

QuarantineManifest QuarantineManifest::Parse(std::string_view bytes) {
  QuarantineManifest manifest;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find('\n', at);
    const int number = ++manifest.lines_;
    auto damaged = [&](NoteKind kind, std::string stored = {}) {
      manifest.damaged_.push_back({.kind = kind, .line = number, .stored = std::move(stored)});
    };
    if (end == std::string_view::npos) {
      // A write cut short by a crash; it never held a whole record.
      damaged(NoteKind::kLineCutShort);
      manifest.endsInsideALine_ = true;
      break;
    }
    const std::string_view text = bytes.substr(at, end - at);
    at = end + 1;
    // An empty line ends one a failed write left open.
    if (text.empty()) continue;
    const json line = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!line.is_object() || !line.contains("event") || !line["event"].is_string()) {
      damaged(NoteKind::kLineNotAnEntry);
      continue;
    }
    const std::string& event = line["event"].get_ref<const std::string&>();
    QuarantineRecord record;
    record.line = number;
    std::string stored;
    if (event == kQuarantined || event == kIntent) {
      if (!ParseRecord(line, event == kIntent, record)) {
        damaged(NoteKind::kLineBadField);
      } else if (!IsPlainStoredName(record.stored)) {
        damaged(NoteKind::kLineStoredOutside, record.stored);
      } else if (event == kIntent) {
        manifest.Intend(std::move(record));
      } else if (manifest.FindHeld(record.stored) != nullptr) {
        // Stored names are unique while held: two records for one stored
        // file cannot both be right, and the earlier could never be given back.
        damaged(NoteKind::kLineTakenTwice, record.stored);
      } else {
        manifest.Take(std::move(record));
      }
    } else if (event == kRestored) {
      if (!GetText(line, "stored", stored) || !manifest.ReleaseHeld(stored)) {
        damaged(NoteKind::kLineRestoreNotHeld, stored);
      }
    } else if (event == kAbandoned) {
      if (GetText(line, "stored", stored)) {
        manifest.pending_.erase(stored);
        manifest.pendingReleases_.erase(stored);
      }
    } else if (event == kRestoreIntent || event == kDeleteIntent) {
      ReleaseIntent intent{.kind = event == kDeleteIntent ? ReleaseIntent::Kind::kDelete : ReleaseIntent::Kind::kRestore,
                           .line = number};
      const bool parsed = event == kDeleteIntent ? GetText(line, "stored", intent.stored)
                                                 : ParseRestoreIntent(line, intent);
      if (!parsed) {
        damaged(NoteKind::kLineBadField);
      } else if (manifest.FindHeld(intent.stored) == nullptr) {
        damaged(event == kDeleteIntent ? NoteKind::kLineDeleteNotHeld : NoteKind::kLineRestoreNotHeld, intent.stored);
      } else {
        std::string name = intent.stored;
        manifest.pendingReleases_.insert_or_assign(std::move(name), std::move(intent));
      }
    } else if (event == kDeleted) {
      if (!GetText(line, "stored", stored) || !manifest.ReleaseHeld(stored)) {
        damaged(NoteKind::kLineDeleteNotHeld, stored);
      }
    } else {
      damaged(NoteKind::kLineUnknownEvent);
    }
  }
  return manifest;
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
  records_.push_back(std::move(record));
  held_.push_back(true);
}

void QuarantineManifest::Abandon(std::string_view stored) {
  ++lines_;
  pending_.erase(std::string(stored));
  pendingReleases_.erase(std::string(stored));
}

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

bool QuarantineManifest::ReleaseHeld(std::string_view stored) {
  // Whatever was announced for it is done with it.
  pendingReleases_.erase(std::string(stored));
  const auto found = heldByName_.find(std::string(stored));
  if (found == heldByName_.end()) return false;
  held_[found->second] = false;
  heldByName_.erase(found);
  return true;
}

std::vector<const QuarantineRecord*> QuarantineManifest::Held() const {
  std::vector<const QuarantineRecord*> held;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (held_[i]) held.push_back(&records_[i]);
  }
  return held;
}

const QuarantineRecord* QuarantineManifest::FindHeld(std::string_view stored) const {
  const auto found = heldByName_.find(std::string(stored));
  return found == heldByName_.end() ? nullptr : &records_[found->second];
}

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
  json line = json::object();
  line["event"] = kIntent;
  PutRecordFields(line, record);
  line.erase("sha256");
  line["device"] = record.rated.device;
  line["inode"] = record.rated.inode;
  PutRootIdentity(line, record);
  line["unix_time"] = record.time;
  return Line(line);
}

std::string QuarantineManifest::QuarantinedLine(const QuarantineRecord& record) {
  json line = json::object();
  line["event"] = kQuarantined;
  PutRecordFields(line, record);
  PutRootIdentity(line, record);
  line["unix_time"] = record.time;
  return Line(line);
}

std::string QuarantineManifest::AbandonedLine(std::string_view stored) {
  json line = json::object();
  line["event"] = kAbandoned;
  PutExactText(line, "stored", stored);
  return Line(line);
}

std::string QuarantineManifest::RestoredLine(std::string_view stored, std::string_view to, std::int64_t time) {
  json line = json::object();
  line["event"] = kRestored;
  PutExactText(line, "stored", stored);
  PutExactText(line, "to", to);
  line["time"] = UtcTimeText(time);
  line["unix_time"] = time;
  return Line(line);
}

std::string QuarantineManifest::ReleaseIntentLine(const ReleaseIntent& intent) {
  json line = json::object();
  if (intent.kind == ReleaseIntent::Kind::kDelete) {
    line["event"] = kDeleteIntent;
    PutExactText(line, "stored", intent.stored);
    return Line(line);
  }
  line["event"] = kRestoreIntent;
  PutExactText(line, "stored", intent.stored);
  PutExactText(line, "to", intent.to);
  line["folder_device"] = intent.folder.device;
  line["folder_inode"] = intent.folder.inode;
  if (intent.folder.inodeHigh != 0) line["folder_inode_high"] = intent.folder.inodeHigh;
  if (!intent.temporary.empty()) PutExactText(line, "temporary", intent.temporary);
  return Line(line);
}

std::string QuarantineManifest::DeletedLine(std::string_view stored, std::int64_t time) {
  json line = json::object();
  line["event"] = kDeleted;
  PutExactText(line, "stored", stored);
  line["time"] = UtcTimeText(time);
  line["unix_time"] = time;
  return Line(line);
}

void PutRecordFields(nlohmann::json& object, const QuarantineRecord& record) {
  PutExactText(object, "stored", record.stored);
  PutExactText(object, "path", record.original);
  if (!record.root.empty()) PutExactText(object, "root", record.root);
  object["time"] = UtcTimeText(record.time);
  object["percent"] = record.percent;
  object["rules"] = RuleHitsJson(record.rules);
  object["mode"] = OctalMode(record.kept.mode);
  object["owner"] = record.kept.owner;
  object["group"] = record.kept.group;
  object["size"] = record.kept.size;
  object["sha256"] = HexText(record.kept.digest);
  if (!record.kept.accessList.empty()) PutExactText(object, "access", record.kept.accessList);
}

}  // namespace drevlin
