#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// How values go into a text row: each language puts them where it reads
// best, so a row names its places and the values fill them.
namespace drevlin {

// One value a wording names: "{path}" in the wording stands for `value`.
struct Slot {
  std::string_view name;
  std::string_view value;
};

// `wording` with each "{name}" of `slots` replaced by its value, in one pass
// (a value holding "{path}" itself, as a file name may, stays as it is). A
// brace that names no slot is kept.
std::string FillIn(std::string_view wording, std::span<const Slot> slots);
inline std::string FillIn(std::string_view wording, std::initializer_list<Slot> slots) {
  return FillIn(wording, std::span<const Slot>(slots.begin(), slots.size()));
}

// The same with numbered places: "{1}" ... "{9}" take the values in order.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace drevlin
