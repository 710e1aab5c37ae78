#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace drevlin {

// `pattern` with "{1}" ... "{9}" replaced by the values in order: a row of
// a text table says where its numbers and paths go, since the languages put
// them in different places. A placeholder with no value stays as it is.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace drevlin
