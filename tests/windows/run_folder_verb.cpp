// Does what Explorer does with the installed folder verb: reads the verb's
// text and command from the current user's classes, puts the folder in
// place of %1 and starts the command; then waits for the window's scan of
// that folder to write its log (the folder's tolbrin.log) and ends it.
// run_folder_verb.exe FOLDER: 0 when the log came, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr const wchar_t* kVerbKey = L"Software\\Classes\\Directory\\shell\\Drevlin.Scan";

std::wstring ReadDefault(const std::wstring& key) {
  wchar_t value[2048] = {};
  DWORD size = sizeof value;
  if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
    return {};
  }
  return value;
}

int Fail(const char* why) {
  std::fprintf(stderr, "run_folder_verb: %s\n", why);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return Fail("usage: run_folder_verb FOLDER");
  const std::wstring folder = argv[1];
  if (ReadDefault(kVerbKey) != L"用 Drevlin 扫描") return Fail("the verb's text is not 用 Drevlin 扫描");
  std::wstring command = ReadDefault(std::wstring(kVerbKey) + L"\\command");
  const std::size_t placeholder = command.find(L"%1");
  if (placeholder == std::wstring::npos) return Fail("the verb's command takes no folder");
  command.replace(placeholder, 2, folder);

  const std::wstring log = folder + (folder.back() == L'\\' ? L"" : L"\\") + L"tolbrin.log";
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return Fail("the verb's command does not start");
  }
  bool logged = false;
  for (int waited = 0; waited < 60000 && !logged; waited += 200) {
    ::Sleep(200);
    logged = ::GetFileAttributesW(log.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
  }
  ::TerminateProcess(process.hProcess, 0);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return logged ? 0 : Fail("no scan of the folder: its log did not appear");
}
