#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/checked_move.h"
#include "rating/verdict.h"

namespace drevlin {

// The manifest's name inside the quarantine folder. Never given to a stored file.
inline constexpr std::string_view kManifestName = "manifest.jsonl";

// One file the quarantine took.
struct QuarantineRecord {
  std::string stored;    // its name in the quarantine folder
  std::string original;  // the absolute path it came from: the file system's exact bytes
  std::int64_t time = 0; // when, in seconds since 1970-01-01 UTC
  std::int32_t percent = 0;
  std::vector<RuleHit> rules;  // the rules that fired, in firing order
  StoredFile kept;             // its mode, owner, size and SHA-256
};

// The quarantine's record: one JSON object a line, appended to and never
// rewritten. A line is {"event": "quarantined", ...} with the record's fields
// or {"event": "restored", "stored", "to", "time"}. A text that is not valid
// UTF-8 ("stored", "path", "to") is written with U+FFFD in place of each bad
// byte and also as "<key>_bytes", its exact bytes as numbers, which a reader
// takes instead.
class QuarantineManifest {
 public:
  // Reads a manifest; nullopt with `error` naming the first damaged line
  // (a line cut short, not JSON, a field missing or of the wrong kind).
  static std::optional<QuarantineManifest> Parse(std::string_view bytes, std::string& error);

  // The records of the files still held, in the order they were taken.
  std::vector<const QuarantineRecord*> Held() const;
  const QuarantineRecord* FindHeld(std::string_view stored) const;

  // Append a line each.
  void AddQuarantined(QuarantineRecord record);
  void AddRestored(std::string_view stored, std::string_view to, std::int64_t time);

  // The manifest as it is to be written: the bytes read, unchanged, then
  // the lines added.
  const std::string& Bytes() const { return bytes_; }

 private:
  void Take(QuarantineRecord record);
  bool Release(std::string_view stored);

  std::string bytes_;
  std::vector<QuarantineRecord> records_;  // every file taken, in order
  std::vector<bool> held_;                 // per record
  std::unordered_map<std::string, std::size_t> heldByName_;
};

// "2024-05-01T12:00:00Z".
std::string UtcTimeText(std::int64_t seconds);
// The time now, in seconds since 1970-01-01 UTC, as the manifest records it.
std::int64_t UnixTimeNow();

// The fields of one quarantined file as the manifest records them and the
// listing shows them: stored name, original path, time, percent, rules,
// mode, owner, group, size and SHA-256.
void PutRecordFields(nlohmann::json& object, const QuarantineRecord& record);

}  // namespace drevlin
