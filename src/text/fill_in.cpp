/*
 * Fills named places in a wording in one left-to-right pass, adding values to the output without
 * searching them again.
 */
#include "text/fill_in.h"

#include <algorithm>

namespace drevlin {

std::string FillIn(std::string_view wording, std::initializer_list<Slot> slots) {
  std::string out;
  out.reserve(wording.size());
  std::size_t at = 0;
  while (at < wording.size()) {
    const std::size_t open = wording.find('{', at);
    if (open == std::string_view::npos) break;
    out.append(wording, at, open - at);
    const std::size_t close = wording.find('}', open);
    const Slot* named = nullptr;
    if (close != std::string_view::npos) {
      for (const Slot& slot : slots) {
        // With duplicate names the last slot wins, as the loop runs on.
        if (slot.name == wording.substr(open + 1, close - open - 1)) named = &slot;
      }
    }
    if (named == nullptr) {
      out += '{';
      // Moves past the brace alone, so a real place later in the same stretch is still found.
      at = open + 1;
      continue;
    }
    out += named->value;
    at = close + 1;
  }
  out.append(wording.substr(std::min(at, wording.size())));
  return out;
}

}  // namespace drevlin
