#include "platform/win32/long_path.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace drevlin::win32 {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveAbsolute(const std::wstring& p) {
  return p.size() >= 3 && ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z')) && p[1] == L':' &&
         IsSeparator(p[2]);
}

bool HasDotParts(const std::wstring& p) {
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = start;
    while (end < p.size() && !IsSeparator(p[end])) ++end;
    const std::wstring_view part(p.data() + start, end - start);
    if (part == L"." || part == L"..") return true;
    start = end + 1;
  }
  return false;
}

// Separators as '\', none doubled.
std::wstring Normalized(std::wstring_view p) {
  std::wstring out;
  out.reserve(p.size());
  for (const wchar_t c : p) {
    const wchar_t d = IsSeparator(c) ? L'\\' : c;
    if (d == L'\\' && !out.empty() && out.back() == L'\\') continue;
    out += d;
  }
  return out;
}

std::wstring FullPath(const std::wstring& p) {
  DWORD size = ::GetFullPathNameW(p.c_str(), 0, nullptr, nullptr);
  if (size == 0) return p;
  std::wstring out(size, L'\0');
  size = ::GetFullPathNameW(p.c_str(), size, out.data(), nullptr);
  out.resize(size);
  return out;
}

}  // namespace

std::wstring LongPath(std::string_view utf8) {
  std::wstring path = ToWide(utf8);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path;
  const bool unc = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
  if (!(IsDriveAbsolute(path) || unc) || HasDotParts(path)) path = FullPath(path);
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // \\server\share\... becomes \\?\UNC\server\share\...
    return L"\\\\?\\UNC\\" + Normalized(std::wstring_view(path).substr(2));
  }
  if (!IsDriveAbsolute(path)) return path;  // no drive (e.g. a device name): as given
  return L"\\\\?\\" + Normalized(path);
}

}  // namespace drevlin::win32
