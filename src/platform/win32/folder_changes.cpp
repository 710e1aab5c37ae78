// Changes below a folder through ReadDirectoryChangesW: one watch covers the
// whole tree. A thread of its own keeps a read always pending, so changes
// are taken from the system while the caller rates what came before.
#include "platform/folder_changes.h"

#include <windows.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/file_info.h"
#include "platform/win32/folder_native.h"
#include "platform/win32/system_error.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace drevlin {

namespace {

// The most one read may return over the network, and plenty locally.
constexpr DWORD kBufferSize = 64 * 1024;

constexpr DWORD kFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                          FILE_NOTIFY_CHANGE_SIZE;

// One notification as the thread takes it; typed by the caller's thread.
struct Notice {
  DWORD action = 0;  // FILE_ACTION_*, or 0 for a lost batch
  std::wstring name;
};

class DirectoryChanges final : public ChangeSource {
 public:
  DirectoryChanges(const Folder& root, win32::UniqueHandle folder, win32::UniqueHandle done,
                   win32::UniqueHandle ready, win32::UniqueHandle quit, win32::UniqueHandle armed,
                   const WatchStop& stop)
      : root_(root),
        folder_(std::move(folder)),
        done_(std::move(done)),
        ready_(std::move(ready)),
        quit_(std::move(quit)),
        armed_(std::move(armed)),
        stop_(stop),
        buffer_(kBufferSize / sizeof(DWORD)) {
    thread_ = std::thread([this] { Read(); });
    // The system keeps changes only from the first read on: a file that
    // lands once the watch is open must find that read made.
    ::WaitForSingleObject(armed_.Get(), INFINITE);
  }
  ~DirectoryChanges() override {
    ::SetEvent(quit_.Get());
    thread_.join();
  }
  DirectoryChanges(const DirectoryChanges&) = delete;
  DirectoryChanges& operator=(const DirectoryChanges&) = delete;

  bool CoversSubfolders() const override { return true; }
  Status Watch(const std::string&, const Folder&) override { return {}; }

  Result<bool> Wait(std::optional<std::chrono::milliseconds> timeout, std::vector<Change>& changes) override {
    if (stop_.Requested()) return false;
    std::vector<Notice> notices;
    std::optional<DWORD> failure;
    if (!Take(notices, failure)) {
      const HANDLE waits[2] = {ready_.Get(), win32::Raw(stop_.Handle())};
      const DWORD ms = timeout ? static_cast<DWORD>(std::max<std::int64_t>(0, timeout->count())) : INFINITE;
      const DWORD woke = ::WaitForMultipleObjects(2, waits, FALSE, ms);
      if (woke == WAIT_OBJECT_0 + 1) return false;
      if (woke == WAIT_FAILED) return Error::System(win32::LastErrorCode(), Operation::kRead);
      Take(notices, failure);
    }
    for (const Notice& notice : notices) Typed(notice, changes);
    if (failure) return Error::System(win32::ErrorCodeOf(*failure), Operation::kRead);
    return true;
  }

 private:
  // What the thread has gathered; false when nothing.
  bool Take(std::vector<Notice>& notices, std::optional<DWORD>& failure) {
    std::lock_guard lock(mutex_);
    notices.swap(notices_);
    failure = failure_;
    return !notices.empty() || failure;
  }

  // Windows says nothing of closing: a file written, grown or renamed in
  // is a file written; how long it keeps changing is the caller's to see.
  void Typed(const Notice& notice, std::vector<Change>& changes) const {
    if (notice.action == 0) {
      changes.push_back({ChangeKind::kLost, ""});
      return;
    }
    if (notice.action != FILE_ACTION_ADDED && notice.action != FILE_ACTION_MODIFIED &&
        notice.action != FILE_ACTION_RENAMED_NEW_NAME) {
      return;
    }
    std::string path = win32::FromWide(notice.name);
    // The root's entries are reached by its `\\?\` path and the name, so a
    // path below it reaches that entry too; a link is seen, not followed.
    const auto info = root_.Look(path);
    if (!info) return;
    if (info->kind == EntryKind::kFile) {
      changes.push_back({ChangeKind::kFileWritten, std::move(path)});
    } else if (info->kind == EntryKind::kFolder && notice.action != FILE_ACTION_MODIFIED) {
      changes.push_back({ChangeKind::kFolderAdded, std::move(path)});
    }
  }

  void Push(std::vector<Notice> notices, std::optional<DWORD> failure = std::nullopt) {
    {
      std::lock_guard lock(mutex_);
      for (Notice& notice : notices) notices_.push_back(std::move(notice));
      if (failure) failure_ = failure;
    }
    ::SetEvent(ready_.Get());
  }

  // The thread: one read pending at all times until quit or stop.
  void Read() {
    for (;;) {
      OVERLAPPED overlapped{};
      overlapped.hEvent = done_.Get();
      ::ResetEvent(done_.Get());
      const BOOL reading = ::ReadDirectoryChangesW(folder_.Get(), buffer_.data(), kBufferSize, TRUE, kFilter,
                                                   nullptr, &overlapped, nullptr);
      const DWORD error = reading ? ERROR_SUCCESS : ::GetLastError();
      ::SetEvent(armed_.Get());
      if (!reading) {
        if (error == ERROR_NOTIFY_ENUM_DIR) {
          Push({Notice{}});
          continue;
        }
        Push({}, error);
        return;
      }
      const HANDLE waits[3] = {done_.Get(), quit_.Get(), win32::Raw(stop_.Handle())};
      if (::WaitForMultipleObjects(3, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        ::CancelIoEx(folder_.Get(), &overlapped);
        DWORD ignored = 0;
        ::GetOverlappedResult(folder_.Get(), &overlapped, &ignored, TRUE);
        return;
      }
      DWORD bytes = 0;
      if (!::GetOverlappedResult(folder_.Get(), &overlapped, &bytes, FALSE)) {
        const DWORD failed = ::GetLastError();
        if (failed == ERROR_NOTIFY_ENUM_DIR) {
          Push({Notice{}});
          continue;
        }
        Push({}, failed);
        return;
      }
      // No bytes: the changes did not fit and were dropped.
      Push(bytes == 0 ? std::vector<Notice>{Notice{}} : Parse(bytes));
    }
  }

  std::vector<Notice> Parse(DWORD bytes) const {
    std::vector<Notice> notices;
    const auto* base = reinterpret_cast<const std::uint8_t*>(buffer_.data());
    for (DWORD at = 0; at + offsetof(FILE_NOTIFY_INFORMATION, FileName) <= bytes;) {
      const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(base + at);
      const DWORD nameBytes = info->FileNameLength;
      if (at + offsetof(FILE_NOTIFY_INFORMATION, FileName) + nameBytes > bytes) break;
      notices.push_back({info->Action, std::wstring(info->FileName, nameBytes / sizeof(WCHAR))});
      if (info->NextEntryOffset == 0) break;
      at += info->NextEntryOffset;
    }
    return notices;
  }

  const Folder& root_;
  win32::UniqueHandle folder_;
  win32::UniqueHandle done_;   // the pending read finished
  win32::UniqueHandle ready_;  // notices wait to be taken (auto-reset)
  win32::UniqueHandle quit_;   // the source goes away
  win32::UniqueHandle armed_;  // the first read is made (or failed)
  const WatchStop& stop_;
  std::vector<DWORD> buffer_;  // DWORD-aligned, as the call requires
  std::mutex mutex_;
  std::vector<Notice> notices_;
  std::optional<DWORD> failure_;
  std::thread thread_;  // last: started once all above is ready
};

win32::UniqueHandle NewEvent(bool manualReset) {
  return win32::UniqueHandle(::CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr));
}

}  // namespace

Result<std::unique_ptr<ChangeSource>> OpenChangeSource(const Folder& root, const std::string& rootPath,
                                                       const WatchStop& stop) {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  win32::UniqueHandle folder(::CreateFileW(win32::PathOf(root).c_str(), FILE_LIST_DIRECTORY, kShareAll, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
  if (!folder.Valid()) return Error::System(win32::LastErrorCode(), Operation::kOpen, rootPath);
  win32::UniqueHandle done = NewEvent(true);
  win32::UniqueHandle ready = NewEvent(false);
  win32::UniqueHandle quit = NewEvent(true);
  win32::UniqueHandle armed = NewEvent(true);
  if (!done.Valid() || !ready.Valid() || !quit.Valid() || !armed.Valid()) {
    return Error::System(win32::LastErrorCode(), Operation::kCreate, rootPath);
  }
  return std::unique_ptr<ChangeSource>(std::make_unique<DirectoryChanges>(
      root, std::move(folder), std::move(done), std::move(ready), std::move(quit), std::move(armed), stop));
}

}  // namespace drevlin
