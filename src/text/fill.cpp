/*
 * Puts values into wordings by copying the text from left to right and replacing the places that
 * name a slot. Numbered places use the same path: Fill names its values "1" to "9" and hands them
 * to FillIn.
 */
#include "text/fill.h"

#include <algorithm>
#include <array>

namespace drevlin {

std::string FillIn(std::string_view wording, std::span<const Slot> slots) {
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
        // The search does not stop at a match, so of two slots with one name the later wins.
        if (slot.name == wording.substr(open + 1, close - open - 1)) named = &slot;
      }
    }
    if (named == nullptr) {
      // Only the brace is copied and the search goes on right after it, so "{{path}" still gives a
      // brace followed by the value.
      out += '{';
      at = open + 1;
      continue;
    }
    out += named->value;
    at = close + 1;
  }
  out.append(wording.substr(std::min(at, wording.size())));
  return out;
}

std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  static constexpr std::array<std::string_view, 9> kNumbers = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  std::array<Slot, 9> slots;
  std::size_t count = 0;
  for (const std::string_view value : values) {
    // Values past the ninth are ignored. A place without a value, such as "{3}" when two are
    // given, stays as written.
    if (count == slots.size()) break;
    slots[count] = {kNumbers[count], value};
    ++count;
  }
  return FillIn(pattern, std::span<const Slot>(slots.data(), count));
}

}  // namespace drevlin
