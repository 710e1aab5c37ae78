#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace drevlin {

// One value a wording names: "{path}" in the wording stands for `value`.
struct Slot {
  std::string_view name;
  std::string_view value;
};

// `wording` with each "{name}" of `slots` replaced by its value, in one pass
// (a value holding "{path}" itself, as a file name may, stays as it is), so
// each language puts the values where it reads best. A brace that names no
// slot is kept.
std::string FillIn(std::string_view wording, std::initializer_list<Slot> slots);

}  // namespace drevlin
