#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "rating/verdict.h"
#include "scan/json_writer.h"

// The fields every JSON document of the scanner writes the same way: the
// scan report, the quarantine's manifest and its listing. Keys go in sorted
// order, as the writer asks.
namespace drevlin {

// Puts `text` (a path: the file system's bytes) under `key`. Valid UTF-8 goes
// out as it is; anything else also carries its exact bytes as numbers under
// `key` + "_bytes", so no two paths ever print alike.
void PutExactText(JsonWriter& w, std::string_view key, std::string_view text);

// The rules that fired, in firing order: [{"points": 3, "rule": "S9",
// "section": 1}], the section only for section rules.
void PutRuleHits(JsonWriter& w, std::span<const RuleHit> hits);

// A mode word as four octal digits ("0644"); only the permission, setuid,
// setgid and sticky bits.
std::string OctalMode(std::uint32_t mode);

}  // namespace drevlin
