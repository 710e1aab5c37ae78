// Prints what Explorer's properties would show of each file's version
// information, read back by the system's own reader, as UTF-8 lines
// "NAME=VALUE" under the language of the file's first translation:
//
//   version_info_dump.exe FILE...   (1 when a file has none)
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

bool Dump(const wchar_t* file) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(file, &ignored);
  if (size == 0) return false;
  std::vector<unsigned char> block(size);
  if (!::GetFileVersionInfoW(file, 0, size, block.data())) return false;
  struct Translation {
    WORD language, codePage;
  };
  Translation* translation = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      length < sizeof(Translation)) {
    return false;
  }
  wchar_t prefix[64];
  std::swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->codePage);
  std::printf("Language=%04x\n", translation->language);
  for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"ProductName", L"ProductVersion"}) {
    wchar_t* value = nullptr;
    UINT chars = 0;
    const std::wstring path = std::wstring(prefix) + name;
    if (::VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &chars) && chars > 0) {
      std::printf("%s=%s\n", Utf8(name).c_str(), Utf8(value).c_str());
    }
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int status = argc > 1 ? 0 : 2;
  for (int i = 1; i < argc; ++i) {
    if (!Dump(argv[i])) {
      std::fprintf(stderr, "version_info_dump: no version information in %s\n", Utf8(argv[i]).c_str());
      status = 1;
    }
  }
  return status;
}
