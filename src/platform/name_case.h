#pragma once

namespace drevlin {

// Whether the system's file systems take two names that differ only in
// letter case for the same name (Windows), as the platform library's build
// says for its system; elsewhere names are told apart byte for byte.
inline constexpr bool kNamesIgnoreCase = DREVLIN_NAMES_IGNORE_CASE != 0;

}  // namespace drevlin
