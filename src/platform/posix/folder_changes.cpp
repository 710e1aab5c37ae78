// Changes below a folder through inotify: one watch per folder, each named
// by its path below the top folder.
#include "platform/folder_changes.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/posix/fd_io.h"
#include "platform/posix/folder_native.h"

namespace drevlin {

namespace {

// Only what ends a write or brings a name in: a file is rated once it is
// closed after writing or renamed into place, never while it is open.
constexpr std::uint32_t kMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_ONLYDIR |
                                IN_EXCL_UNLINK;

// Room for many events at once; a single one takes at most
// sizeof(inotify_event) + NAME_MAX + 1.
constexpr std::size_t kBufferSize = 64 * 1024;

class InotifyChanges final : public ChangeSource {
 public:
  InotifyChanges(SystemHandle inotify, std::string rootPath, const WatchStop& stop)
      : inotify_(std::move(inotify)), rootPath_(std::move(rootPath)), stop_(stop), buffer_(kBufferSize) {}

  bool CoversSubfolders() const override { return false; }

  Status Watch(const std::string& relative, const Folder& folder) override {
    // Through the open folder itself, so the watch lands on the folder that
    // was opened without links, whatever its path is by now.
    const std::string self = "/proc/self/fd/" + std::to_string(posix::FdOf(folder));
    int wd = ::inotify_add_watch(Fd(), self.c_str(), kMask);
    if (wd < 0 && errno == ENOENT) {
      // No /proc: the path, with a link at its end not followed.
      const std::string path = relative.empty() ? rootPath_ : JoinBelow(rootPath_, relative);
      wd = ::inotify_add_watch(Fd(), path.c_str(), kMask | IN_DONT_FOLLOW);
    }
    if (wd < 0) {
      const std::error_code error = posix::LastError();
      if (error == std::errc::no_space_on_device) {
        return Error::Of(ErrorKind::kWatchLimitReached, Operation::kNone, relative, error);
      }
      return Error::System(error, Operation::kOpen, relative);
    }
    // The same folder watched again keeps its descriptor: its path is the
    // one it has now.
    folders_[wd] = relative;
    return {};
  }

  Result<bool> Wait(std::optional<std::chrono::milliseconds> timeout, std::vector<Change>& changes) override {
    pollfd waits[2] = {{Fd(), POLLIN, 0}, {static_cast<int>(stop_.Handle().Get()), POLLIN, 0}};
    const int ms = timeout ? static_cast<int>(std::max<std::int64_t>(0, timeout->count())) : -1;
    const int ready = ::poll(waits, 2, ms);
    if (ready < 0) {
      if (errno == EINTR) return !stop_.Requested();
      return Error::System(posix::LastError(), Operation::kRead);
    }
    if ((waits[1].revents & POLLIN) != 0) return false;
    if ((waits[0].revents & (POLLIN | POLLERR | POLLHUP)) == 0) return true;
    for (;;) {
      const ssize_t n = ::read(Fd(), buffer_.data(), buffer_.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) break;
        return Error::System(posix::LastError(), Operation::kRead);
      }
      if (n == 0) break;
      Take(static_cast<std::size_t>(n), changes);
    }
    return true;
  }

 private:
  int Fd() const { return posix::FdOf(inotify_); }

  void Take(std::size_t size, std::vector<Change>& changes) {
    for (std::size_t at = 0; at + sizeof(inotify_event) <= size;) {
      inotify_event event;
      std::memcpy(&event, buffer_.data() + at, sizeof event);
      const std::size_t next = at + sizeof(inotify_event) + event.len;
      if (next > size) break;
      // The name is NUL-padded to its length.
      std::string_view name(buffer_.data() + at + sizeof(inotify_event), event.len);
      name = name.substr(0, name.find('\0'));
      at = next;
      Said(event, name, changes);
    }
  }

  void Said(const inotify_event& event, std::string_view name, std::vector<Change>& changes) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      changes.push_back({ChangeKind::kLost, ""});
      return;
    }
    const auto folder = folders_.find(event.wd);
    if (folder == folders_.end()) return;  // a folder forgotten since
    if ((event.mask & IN_IGNORED) != 0) {
      folders_.erase(folder);
      return;
    }
    if (name.empty()) return;  // said of the watched folder itself
    const std::string path = JoinBelow(folder->second, name);
    const bool isFolder = (event.mask & IN_ISDIR) != 0;
    if (isFolder && (event.mask & IN_MOVED_FROM) != 0) {
      Forget(path);
    } else if (isFolder && (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
      changes.push_back({ChangeKind::kFolderAdded, path});
    } else if (!isFolder && (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0) {
      changes.push_back({ChangeKind::kFileWritten, path});
    }
  }

  // A folder moved away (out of the tree, or to another name in it, which
  // comes back as an added folder): its watches and those below it go, so
  // no change is said under a path that no longer leads there.
  void Forget(const std::string& path) {
    const std::string below = path + '/';
    for (auto it = folders_.begin(); it != folders_.end();) {
      if (it->second == path || it->second.starts_with(below)) {
        ::inotify_rm_watch(Fd(), it->first);
        it = folders_.erase(it);
      } else {
        ++it;
      }
    }
  }

  SystemHandle inotify_;
  std::string rootPath_;
  const WatchStop& stop_;
  std::vector<char> buffer_;
  std::unordered_map<int, std::string> folders_;  // watch descriptor -> path below the top folder
};

}  // namespace

Result<std::unique_ptr<ChangeSource>> OpenChangeSource(const Folder&, const std::string& rootPath,
                                                       const WatchStop& stop) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return Error::System(posix::LastError(), Operation::kOpen, rootPath);
  return std::unique_ptr<ChangeSource>(std::make_unique<InotifyChanges>(SystemHandle(fd), rootPath, stop));
}

}  // namespace drevlin
