// drevlin-watch.exe: the watch that starts at logon (the installer's Run
// entry). It is drevlin-scan.exe --watch built for the window subsystem, so
// no console window opens at every logon; having no console, it writes its
// lines to %LOCALAPPDATA%\Drevlin\watch.log (rotated at 1 MiB, two old
// logs kept). Named no folder, it watches the user's Downloads folder,
// wherever that is now. One runs per session (a second start ends at
// once); it ends when the session does, or when the named event
// "Local\Drevlin.WatchStop" is set (the uninstaller and the installer set
// it before they touch the program).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_options.h"
#include "cli/exit_status.h"
#include "cli/watch_command.h"
#include "platform/folder.h"
#include "platform/rotating_log.h"
#include "platform/ui_locale.h"
#include "platform/win32/command_line.h"
#include "platform/win32/known_folder.h"
#include "text/language.h"
#include "text/watch_texts.h"

namespace {

using namespace drevlin;

constexpr std::uint64_t kLogCap = 1024 * 1024;
constexpr int kOldLogs = 2;

// "2024-05-01 14:03:07 ": when each line was written, in local time.
std::string Stamp() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  return text;
}

// The watch's lines in the log, each stamped, with Notepad's line ends.
class LogOutput final : public cli::WatchOutput {
 public:
  explicit LogOutput(RotatingLog& log) : log_(log) {}
  bool Line(std::string_view text) override {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    return Write(text);
  }
  void Note(std::string_view text) override { Write(text); }

 private:
  bool Write(std::string_view text) {
    std::string line = Stamp();
    for (const char c : text) {
      if (c == '\n') line += '\r';
      line += c;
    }
    line += "\r\n";
    return log_.Append(line).ok();
  }
  RotatingLog& log_;
};

std::optional<RotatingLog> OpenLog() {
  const auto local = win32::LocalDataFolder();
  if (!local) return std::nullopt;
  auto base = Folder::Open(*local);
  if (!base) return std::nullopt;
  auto folder = base->MakeChild("Drevlin", 0700);
  if (!folder) return std::nullopt;
  auto log = RotatingLog::Open(std::move(folder).value(), "watch.log", kLogCap, kOldLogs);
  if (!log) return std::nullopt;
  return std::move(log).value();
}

// A handle closed when it goes.
struct Handle {
  HANDLE value = nullptr;
  ~Handle() {
    if (value != nullptr) ::CloseHandle(value);
  }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::vector<std::string> args = win32::CommandLineArguments();
  // A watch, in the user's display language unless --lang says otherwise.
  const bool languageGiven = std::any_of(args.begin(), args.end(), [](const std::string& arg) {
    return arg == "--lang" || arg.rfind("--lang=", 0) == 0;
  });
  std::vector<std::string> added{"--watch"};
  if (!languageGiven) {
    added.insert(added.end(), {"--lang", LanguageOfLocale(UiLocaleName()) == Language::kChinese ? "zh" : "en"});
  }
  args.insert(args.begin() + (args.empty() ? 0 : 1), added.begin(), added.end());
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  const cli::ParsedCommandLine parsed =
      cli::ParseCommandLine(static_cast<int>(args.size()), argv.data(), win32::DownloadsFolder());
  const Language language = parsed.options ? parsed.options->language : Language::kEnglish;

  // One a session: a second start (a logon's after the installer's) ends at
  // once, saying nothing, since the first holds the log.
  const Handle single{::CreateMutexW(nullptr, FALSE, L"Local\\Drevlin.Watch")};
  if (single.value == nullptr || ::GetLastError() == ERROR_ALREADY_EXISTS) return cli::kExitNothingListed;
  std::optional<RotatingLog> log = OpenLog();
  if (!log) return cli::kExitError;  // nowhere to say anything
  LogOutput out(*log);
  out.Note(WatchSays(WatchText::kLogStarted, language, {{"version", DREVLIN_VERSION}}));
  if (!parsed.options) {
    std::string words;
    for (std::size_t i = 1; i < args.size(); ++i) words += (i > 1 ? " " : "") + args[i];
    out.Note(WatchSays(WatchText::kCommandLineNotUnderstood, language, {{"args", words}}));
    return parsed.exitStatus == 0 ? cli::kExitError : parsed.exitStatus;
  }

  // Asked to stop by name: the watch ends as after SIGTERM.
  const Handle asked{::CreateEventW(nullptr, TRUE, FALSE, L"Local\\Drevlin.WatchStop")};
  const Handle done{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::thread listener;
  if (asked.value != nullptr && done.value != nullptr) {
    listener = std::thread([&] {
      const HANDLE either[2] = {asked.value, done.value};
      if (::WaitForMultipleObjects(2, either, FALSE, INFINITE) == WAIT_OBJECT_0) {
        out.Note(WatchWording(WatchText::kStoppedByRequest, language));
        cli::EndWatch(cli::kExitNothingListed);
      }
    });
  }
  const int status = cli::RunWatch(*parsed.options, out);
  if (listener.joinable()) {
    ::SetEvent(done.value);
    listener.join();
  }
  return status;
}
