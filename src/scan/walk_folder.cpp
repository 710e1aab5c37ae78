#include "scan/walk_folder.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/folder_listing.h"
#include "platform/path_separator.h"
#include "platform/read_only_file.h"
#include "rating/rate_file.h"
#include "rating/work_buffer.h"
#include "scan/scan_observer.h"
#include "scan/scan_session.h"

namespace drevlin {

namespace {

class WalkErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "walk"; }
  std::string message(int) const override { return "moved or replaced during the scan"; }
};

bool OutOfDescriptors(const std::error_code& error) {
  return error == std::errc::too_many_files_open || error == std::errc::too_many_files_open_in_system;
}

// A link whose target cannot be reached leads nowhere: there is nothing
// behind it to read, so nothing is hidden.
bool LeadsNowhere(const std::error_code& error) {
  return error == std::errc::no_such_file_or_directory || error == std::errc::too_many_symbolic_link_levels ||
         error == std::errc::not_a_directory;
}

// One folder on the walk's way down.
struct Frame {
  OpenedFolder handle;  // closed while over the budget; opened again when needed
  FolderId id;
  std::string name;        // its name in the folder above; empty for the scanned folder
  std::size_t pathLength;  // the walk's path up to and including this folder's separator
  bool reachedByName;      // no link between the scanned folder and this one
  std::vector<FolderEntry> entries;
  std::size_t next = 0;
  bool done = false;  // stopped, or the rest cannot be reached
};

class Walker {
 public:
  Walker(const std::string& root, WorkBuffer& buffer, ScanSession& session, ScanObserver& observer)
      : root_(root), buffer_(buffer), session_(session), observer_(observer) {
    for (const FolderId& skip : session.Options().skipFolders) skip_.insert(skip);
  }

  void Run() {
    std::error_code error;
    auto root = Retrying(error, [&] { return OpenedFolder::Open(root_, error); });
    if (!root) {
      session_.RecordUnreadable({root_, true, error});
      return;
    }
    path_ = root_;
    entered_.insert(root->Id());
    Push(std::move(*root), std::string(), true);

    while (!stack_.empty()) {
      Frame& top = stack_.back();
      if (top.done || top.next == top.entries.size()) {
        Pop();
        continue;
      }
      // The entries live on the heap, so the name stays put when a frame is pushed.
      const FolderEntry& entry = top.entries[top.next++];
      buffer_.Clear();
      if (!Handle(entry)) continue;  // a folder was entered: its own loop checks the stop
      if (session_.Scanning() != 1) stack_.back().done = true;
    }
  }

 private:
  // Runs `open`, which sets `error`; when it fails for want of descriptors,
  // lets go of the handles the walk can reopen and tries once more.
  template <typename Open>
  auto Retrying(std::error_code& error, Open open) -> decltype(open()) {
    auto result = open();
    if (!result && OutOfDescriptors(error)) {
      ReleaseHandles();
      result = open();
    }
    return result;
  }

  // Closes every handle but the innermost folder's.
  void ReleaseHandles() {
    if (firstOpen_ + 1 >= stack_.size()) return;
    for (std::size_t i = firstOpen_; i + 1 < stack_.size(); ++i) stack_[i].handle.Close();
    firstOpen_ = stack_.size() - 1;
  }

  // Handles one entry of the innermost folder; false when it entered a folder.
  bool Handle(const FolderEntry& entry) {
    const Frame& folder = stack_.back();
    EntryKind kind = entry.kind;
    std::error_code typeError;
    if (kind == EntryKind::kLink) kind = folder.handle.TypeOf(entry.name, typeError);
    if (kind == EntryKind::kFolder) return !Enter(entry.name, entry.kind == EntryKind::kLink);

    // Every other entry counts as a file scanned; only regular files are rated.
    path_ += entry.name;
    observer_.OnFileStarted(path_);
    if (typeError && !LeadsNowhere(typeError)) {
      session_.RecordUnreadable({path_, false, typeError});
    } else if (kind == EntryKind::kFile) {
      Rate(entry.name);
    }
    // Shown first, then advanced: the count ends at the number of files rated.
    observer_.OnFileRated(session_.CountFileRated());
    path_.resize(stack_.back().pathLength);
    return true;
  }

  void Rate(const std::string& name) {
    FileIdentity file;
    OpenRefusal why;
    Verdict verdict = RateFile(stack_.back().handle, name, path_, buffer_, &file, &why);
    if (verdict.outcome == RatingOutcome::kCannotOpen && OutOfDescriptors(why.error)) {
      ReleaseHandles();
      why = {};
      verdict = RateFile(stack_.back().handle, name, path_, buffer_, &file, &why);
    }
    if (verdict.Listed()) {
      session_.AddFinding(path_, std::move(verdict), observer_, file);
    } else if (verdict.outcome == RatingOutcome::kCannotOpen && !why.notAFile) {
      session_.RecordUnreadable({path_, false, why.error});
    }
  }

  // Enters the subfolder `name` of the innermost folder unless it was
  // entered before, is to be skipped, or lies where the walk does not go.
  // True when it was entered.
  bool Enter(const std::string& name, bool viaLink) {
    std::error_code error;
    auto sub = Retrying(error, [&] { return stack_.back().handle.OpenFolder(name, error); });
    if (!sub) {
      if (viaLink && LeadsNowhere(error)) return false;
      session_.RecordUnreadable({path_ + name + kPathSeparator, true, error});
      observer_.OnFolderWalked();
      return false;
    }
    const FolderId id = sub->Id();
    if (entered_.contains(id) || skip_.contains(id) || !MayEnter(*sub, viaLink)) return false;
    entered_.insert(id);
    Push(std::move(*sub), name, stack_.back().reachedByName && !viaLink);
    return true;
  }

  // How far the walk goes: within the file system it is on; onto a file
  // system mounted inside the tree only by name from the scanned folder,
  // and never onto a kernel one; anywhere when the options say so.
  bool MayEnter(const OpenedFolder& sub, bool viaLink) {
    const Frame& parent = stack_.back();
    if (session_.Options().crossFileSystems || sub.Id().device == parent.id.device) return true;
    if (viaLink || !parent.reachedByName) return false;
    auto [known, inserted] = kernelDevices_.try_emplace(sub.Id().device, false);
    if (inserted) known->second = sub.OnKernelFileSystem();
    return !known->second;
  }

  void Push(OpenedFolder handle, std::string name, bool reachedByName) {
    path_ += name;
    if (!name.empty()) path_ += kPathSeparator;
    std::error_code error;
    std::vector<FolderEntry> entries = handle.List(error);
    if (entries.empty() && OutOfDescriptors(error)) {
      // Listing takes a descriptor of its own: every other handle goes.
      ReleaseHandles();
      if (!stack_.empty()) stack_.back().handle.Close();
      firstOpen_ = stack_.size();
      entries = handle.List(error);
    }
    if (error) session_.RecordUnreadable({path_, true, error});
    const FolderId id = handle.Id();
    stack_.push_back(Frame{std::move(handle), id, std::move(name), path_.size(), reachedByName,
                           std::move(entries)});
    KeepWithinBudget();
  }

  // The innermost folders keep their handles; the outermost give theirs up.
  void KeepWithinBudget() {
    while (stack_.size() - firstOpen_ > kOpenFolderBudget) stack_[firstOpen_++].handle.Close();
  }

  void Pop() {
    Frame child = std::move(stack_.back());
    stack_.pop_back();
    if (stack_.empty()) return;
    path_.resize(stack_.back().pathLength);
    if (firstOpen_ > stack_.size()) firstOpen_ = stack_.size();
    observer_.OnFolderWalked();
    if (session_.Scanning() != 1) stack_.back().done = true;
    const Frame& parent = stack_.back();
    if (!parent.done && parent.next < parent.entries.size() && !parent.handle.IsOpen()) Reopen(child.handle);
  }

  // Opens the innermost folder again: through ".." of the folder just left
  // when that leads back to it, otherwise name by name from the scanned
  // folder, checking at every step that each folder is the one the walk
  // went through. When that fails, the rest of the folder is recorded as
  // unread.
  void Reopen(const OpenedFolder& child) {
    const std::size_t target = stack_.size() - 1;
    std::error_code error;
    if (child.IsOpen()) {
      auto up = Retrying(error, [&] { return child.OpenFolder("..", error); });
      if (up && up->Id() == stack_[target].id) {
        stack_[target].handle = std::move(*up);
        firstOpen_ = target;
        return;
      }
    }
    // The handles kept on the way down: the innermost ones, within the budget.
    const std::size_t keepFrom = target + 1 > kOpenFolderBudget ? target + 1 - kOpenFolderBudget : 0;
    auto at = Retrying(error, [&] { return OpenedFolder::Open(root_, error); });
    for (std::size_t level = 0;; ++level) {
      if (at && at->Id() != stack_[level].id) {
        at.reset();
        error = FolderChangedError();
      }
      if (!at) {
        for (std::size_t i = keepFrom; i < target; ++i) stack_[i].handle.Close();
        stack_[target].done = true;
        session_.RecordUnreadable({path_, true, error});
        return;
      }
      if (level == target) break;
      auto next = Retrying(error, [&] { return at->OpenFolder(stack_[level + 1].name, error); });
      if (level >= keepFrom) stack_[level].handle = std::move(*at);
      at = std::move(next);
    }
    stack_[target].handle = std::move(*at);
    firstOpen_ = keepFrom;
  }

  const std::string& root_;
  WorkBuffer& buffer_;
  ScanSession& session_;
  ScanObserver& observer_;

  // The path of the entry in hand: the folders' names down to it.
  std::string path_;
  std::vector<Frame> stack_;
  // Frames below this index have their handles closed; the rest are open.
  std::size_t firstOpen_ = 0;
  // Every folder entered in this scan, so none is walked twice.
  std::unordered_set<FolderId, FolderIdHash> entered_;
  std::unordered_set<FolderId, FolderIdHash> skip_;
  // Whether each device met by name is a kernel file system.
  std::unordered_map<std::uint64_t, bool> kernelDevices_;
};

}  // namespace

std::error_code FolderChangedError() {
  static const WalkErrorCategory category;
  return {1, category};
}

int WalkFolder(const std::string& folderPath, WorkBuffer& buffer, ScanSession& session, ScanObserver& observer) {
  Walker(folderPath, buffer, session, observer).Run();
  return 0;
}

}  // namespace drevlin
