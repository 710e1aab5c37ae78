#include "winui/elide_middle.h"

namespace drevlin::winui {

namespace {

constexpr wchar_t kEllipsis = L'\u2026';

// The text with all but `kept` characters left out of its middle; the end
// gets the odd one.
std::wstring Kept(std::wstring_view text, std::size_t kept) {
  std::size_t head = kept / 2;
  std::size_t tail = kept - head;
  // A character outside the basic plane is kept whole or left out whole.
  if (head > 0 && text[head - 1] >= 0xD800 && text[head - 1] <= 0xDBFF) --head;
  if (tail > 0 && text[text.size() - tail] >= 0xDC00 && text[text.size() - tail] <= 0xDFFF) --tail;
  std::wstring out(text.substr(0, head));
  out += kEllipsis;
  out += text.substr(text.size() - tail);
  return out;
}

}  // namespace

std::wstring ElideMiddle(std::wstring_view text, int width, const std::function<int(std::wstring_view)>& widthOf) {
  if (widthOf(text) <= width) return std::wstring(text);
  // The most characters kept that still fit: the width grows with them.
  std::size_t fits = 0, tooMany = text.size();
  while (tooMany - fits > 1) {
    const std::size_t mid = fits + (tooMany - fits) / 2;
    if (widthOf(Kept(text, mid)) <= width) {
      fits = mid;
    } else {
      tooMany = mid;
    }
  }
  return Kept(text, fits);
}

}  // namespace drevlin::winui
