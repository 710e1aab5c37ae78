#pragma once

namespace drevlin {

// The one place that knows how folders are separated in a path.
inline constexpr char kPathSeparator = '/';

}  // namespace drevlin
