#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace drevlin::winui {

// `text` as it fits into `width`, measured by `widthOf`: whole when it fits,
// else its start and its end with "…" between, as much of each as fits, so
// a long path keeps its start and its file name.
std::wstring ElideMiddle(std::wstring_view text, int width, const std::function<int(std::wstring_view)>& widthOf);

}  // namespace drevlin::winui
