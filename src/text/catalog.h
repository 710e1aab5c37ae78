#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "text/language.h"

// The texts a person reads are kept as rows, one per text, each holding the
// text in every language; an area (the window, the errors, the terminal)
// keeps its own table of rows in its own file, indexed by its own id enum.
// A table is constexpr so that CompleteTable can refuse, while compiling, a
// row out of order or missing a language.
namespace drevlin {

template <class Id>
struct TextRow {
  Id id;
  std::string_view chinese;
  std::string_view english;

  constexpr std::string_view In(Language language) const {
    return language == Language::kEnglish ? english : chinese;
  }
};

// True when row i has id i and both languages: write
// static_assert(CompleteTable(kTable)) under each table.
template <class Id, std::size_t N>
constexpr bool CompleteTable(const std::array<TextRow<Id>, N>& table) {
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(table[i].id) != i) return false;
    if (table[i].chinese.empty() || table[i].english.empty()) return false;
  }
  return true;
}

// The row of `id` in a table checked by CompleteTable.
template <class Id, std::size_t N>
constexpr const TextRow<Id>& RowOf(const std::array<TextRow<Id>, N>& table, Id id) {
  return table[static_cast<std::size_t>(id)];
}

}  // namespace drevlin
