#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "rating/verdict.h"

// The fields every JSON document of the scanner writes the same way: the
// scan report, the quarantine's manifest and its listing.
namespace drevlin {

// Puts `text` (a path: the file system's bytes) under `key`. Valid UTF-8 goes
// out as it is; anything else also carries its exact bytes as numbers under
// `key` + "_bytes", so no two paths ever print alike.
void PutExactText(nlohmann::json& object, const std::string& key, std::string_view text);

// The rules that fired, in firing order: {"rule": "S9", "section": 1,
// "points": 3}, the section only for section rules.
nlohmann::json RuleHitsJson(std::span<const RuleHit> hits);

// A mode word as four octal digits ("0644"); only the permission, setuid,
// setgid and sticky bits.
std::string OctalMode(std::uint32_t mode);

}  // namespace drevlin
