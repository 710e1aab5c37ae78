#include "winui/clipboard.h"

#include <algorithm>
#include <memory>

namespace drevlin::winui {

namespace {

struct GlobalFreer {
  void operator()(void* memory) const { ::GlobalFree(memory); }
};
using UniqueGlobal = std::unique_ptr<void, GlobalFreer>;

// Another program may hold the clipboard for a moment (a clipboard viewer
// reading the last change); a few short tries get past that.
bool OpenClipboardSoon(HWND owner) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (::OpenClipboard(owner)) return true;
    ::Sleep(20);
  }
  return false;
}

}  // namespace

bool CopyToClipboard(HWND owner, std::wstring_view text) {
  UniqueGlobal memory(::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t)));
  if (!memory) return false;
  auto* out = static_cast<wchar_t*>(::GlobalLock(memory.get()));
  if (out == nullptr) return false;
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = L'\0';
  ::GlobalUnlock(memory.get());

  if (!OpenClipboardSoon(owner)) return false;
  const bool placed = ::EmptyClipboard() && ::SetClipboardData(CF_UNICODETEXT, memory.get()) != nullptr;
  ::CloseClipboard();
  // Once placed, the memory belongs to the system.
  if (placed) memory.release();
  return placed;
}

}  // namespace drevlin::winui
