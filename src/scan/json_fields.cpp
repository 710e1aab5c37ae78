#include "scan/json_fields.h"

#include <charconv>

#include "platform/utf8.h"
#include "rating/rule_table.h"

namespace drevlin {

void PutExactText(nlohmann::json& object, const std::string& key, std::string_view text) {
  object[key] = std::string(text);
  if (!IsValidUtf8(text)) {
    nlohmann::json bytes = nlohmann::json::array();
    for (const char c : text) bytes.push_back(static_cast<unsigned char>(c));
    object[key + "_bytes"] = std::move(bytes);
  }
}

nlohmann::json RuleHitsJson(std::span<const RuleHit> hits) {
  nlohmann::json rules = nlohmann::json::array();
  for (const RuleHit& hit : hits) {
    nlohmann::json rule = {{"rule", std::string(RuleName(hit.rule))}, {"points", hit.points}};
    if (hit.section >= 0) rule["section"] = hit.section;
    if (hit.sections > 1) rule["sections"] = hit.sections;
    rules.push_back(std::move(rule));
  }
  return rules;
}

std::string OctalMode(std::uint32_t mode) {
  char text[16];
  const auto end = std::to_chars(text, text + sizeof text, mode & 07777, 8).ptr;
  std::string out(text, end);
  out.insert(0, out.size() < 4 ? 4 - out.size() : 0, '0');
  return out;
}

}  // namespace drevlin
