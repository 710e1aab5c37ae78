#include "platform/win32/long_path.h"

#include <windows.h>

#include <vector>

#include "platform/win32/wide_text.h"

namespace drevlin::win32 {

namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool HasDrive(std::wstring_view p) { return p.size() >= 2 && IsDriveLetter(p[0]) && p[1] == L':'; }

bool StartsWith(std::wstring_view text, std::wstring_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::wstring CurrentFolder() {
  std::wstring out(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = ::GetCurrentDirectoryW(static_cast<DWORD>(out.size()), out.data());
    if (size == 0) return {};
    if (size < out.size()) {
      out.resize(size);
      break;
    }
    out.resize(size);  // too small: `size` counts the terminator
  }
  // The ordinary form: the joining below knows drives and shares.
  if (StartsWith(out, kLongUncPrefix)) return L"\\\\" + out.substr(kLongUncPrefix.size());
  if (StartsWith(out, kLongPrefix)) return out.substr(kLongPrefix.size());
  return out;
}

// The folder "X:name" is relative to: the current folder when it is on that
// drive, else the one the drive last had (kept in the "=X:" variable), else
// its root.
std::wstring DriveFolder(wchar_t drive, const std::wstring& current) {
  const auto upper = [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; };
  if (HasDrive(current) && upper(current[0]) == upper(drive)) return current;
  const wchar_t name[] = {L'=', drive, L':', L'\0'};
  wchar_t value[MAX_PATH];
  const DWORD size = ::GetEnvironmentVariableW(name, value, MAX_PATH);
  if (size > 0 && size < MAX_PATH && HasDrive(std::wstring_view(value, size))) return std::wstring(value, size);
  return std::wstring{drive, L':', L'\\'};
}

// The length of the root of an absolute ordinary path: "X:\" or
// "\\server\share\" (as much of it as there is).
std::size_t RootLength(std::wstring_view p) {
  if (HasDrive(p)) return p.size() >= 3 && IsSeparator(p[2]) ? 3 : 2;
  if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
    std::size_t i = 2;
    for (int parts = 0; parts < 2 && i < p.size(); ++parts) {
      while (i < p.size() && !IsSeparator(p[i])) ++i;
      if (i < p.size()) ++i;  // the separator after the server, then the share
    }
    return i;
  }
  return IsSeparator(p.front()) ? 1 : 0;
}

// `root` followed by the names of `rest`, separated by '\': "." dropped,
// ".." taking the name before it away (never the root), empty names
// (doubled separators) dropped, every other name as it is.
std::wstring Resolve(std::wstring root, std::wstring_view rest, bool trailingSeparator) {
  for (wchar_t& c : root) {
    if (c == L'/') c = L'\\';
  }
  if (!root.empty() && root.back() != L'\\') root += L'\\';
  std::vector<std::wstring_view> names;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::wstring_view name = rest.substr(start, end - start);
    if (name == L"..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != L".") {
      names.push_back(name);
    }
    start = end + 1;
  }
  std::wstring out = std::move(root);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += L'\\';
    out += names[i];
  }
  if (trailingSeparator && !names.empty()) out += L'\\';
  return out;
}

}  // namespace

std::wstring AbsolutePath(std::wstring_view path) {
  if (path.empty()) return CurrentFolder();
  const bool trailing = IsSeparator(path.back());
  const bool unc = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
  std::wstring base;
  std::wstring_view rest = path;
  if (unc || (HasDrive(path) && path.size() >= 3 && IsSeparator(path[2]))) {
    const std::size_t root = RootLength(path);
    base = std::wstring(path.substr(0, root));
    rest = path.substr(root);
  } else if (HasDrive(path)) {
    base = DriveFolder(path[0], CurrentFolder());  // "X:name"
    rest = path.substr(2);
  } else if (IsSeparator(path[0])) {
    const std::wstring current = CurrentFolder();  // "\name": on the current drive or share
    base = current.substr(0, RootLength(current));
  } else {
    base = CurrentFolder();
  }
  // The base's own names are resolved too; its root is never left.
  const std::size_t root = RootLength(base);
  std::wstring joined(base.substr(root));
  if (!joined.empty()) joined += L'\\';
  joined += rest;
  return Resolve(base.substr(0, root), joined, trailing);
}

std::wstring LongPath(std::string_view utf8) {
  const std::wstring path = ToWide(utf8);
  if (StartsWith(path, kLongPrefix)) return path;
  // A device path (\\.\pipe\x) is no file in a folder: as given.
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == L'.' && IsSeparator(path[3])) {
    return path;
  }
  const std::wstring full = AbsolutePath(path);
  if (StartsWith(full, L"\\\\")) return std::wstring(kLongUncPrefix) + full.substr(2);  // \\server\share\...
  if (!HasDrive(full)) return full;  // no folder to start from: as it came
  return std::wstring(kLongPrefix) + full;
}

}  // namespace drevlin::win32
