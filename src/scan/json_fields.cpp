#include "scan/json_fields.h"

#include <charconv>

#include "platform/utf8.h"
#include "rating/rule_table.h"

namespace drevlin {

void PutExactText(JsonWriter& w, std::string_view key, std::string_view text) {
  w.Key(key);
  w.String(text);
  if (!IsValidUtf8(text)) {
    // Invalid bytes are shown as U+FFFD in the text; the "_bytes" key keeps
    // them exact. It sorts right after `key`.
    w.Key(std::string(key) + "_bytes");
    w.BeginArray();
    for (const char c : text) w.Number(static_cast<unsigned char>(c));
    w.EndArray();
  }
}

void PutRuleHits(JsonWriter& w, std::span<const RuleHit> hits) {
  w.BeginArray();
  for (const RuleHit& hit : hits) {
    w.BeginObject();
    w.Key("points");
    w.Number(hit.points);
    w.Key("rule");
    w.String(RuleName(hit.rule));
    if (hit.section >= 0) {
      w.Key("section");
      w.Number(hit.section);
    }
    // Only a hostile section table folds hits: the first section and how many.
    if (hit.sections > 1) {
      w.Key("sections");
      w.Number(hit.sections);
    }
    w.EndObject();
  }
  w.EndArray();
}

std::string OctalMode(std::uint32_t mode) {
  char text[16];
  const auto end = std::to_chars(text, text + sizeof text, mode & 07777, 8).ptr;
  std::string out(text, end);
  out.insert(0, out.size() < 4 ? 4 - out.size() : 0, '0');
  return out;
}

}  // namespace drevlin
