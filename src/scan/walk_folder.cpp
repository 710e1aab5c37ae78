#include "scan/walk_folder.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/descriptor_limit.h"
#include "platform/folder.h"
#include "platform/path_separator.h"
#include "platform/resolved_path.h"
#include "scan/entry_path.h"
#include "scan/exclusions.h"
#include "scan/file_pipeline.h"
#include "scan/quarantine_folders.h"
#include "scan/scan_options.h"
#include "scan/scan_sink.h"

namespace drevlin {

namespace {

// A link whose target cannot be reached leads nowhere: there is nothing
// behind it to read, so nothing is hidden.
bool LeadsNowhere(const Error& error) {
  return error.Is(std::errc::no_such_file_or_directory) || error.Is(std::errc::too_many_symbolic_link_levels) ||
         error.Is(std::errc::not_a_directory);
}

// One folder on the walk's way down.
struct Frame {
  Folder handle;  // closed while over the budget; opened again when needed
  FolderId id;
  std::shared_ptr<const PathFolder> path;  // its name, shared with every path below it
  std::size_t pathLength;  // the walk's path up to and including this folder's separator
  bool reachedByName;      // no link between the scanned folder and this one
  bool viaLink;            // its entry in the folder above was a link
  std::optional<Folder::Listing> listing;  // open while its handle is, once it is read
  // When the listing was closed: where it stood, and the entry after that
  // (read ahead, so the walk knows whether it must come back at all), or
  // that there was none (with the listing's error, if it failed there).
  std::uint64_t mark = 0;
  std::optional<FolderEntry> pending;
  bool listedToEnd = false;
  std::optional<Error> listingError;
  bool done = false;  // listed to its end, stopped, or the rest cannot be reached
  std::shared_ptr<const Folder> shared;  // its handle for the workers, made when first needed

  // Its name in the folder above (none for the scanned folder).
  std::string Name() const { return path->parent ? path->name.substr(0, path->name.size() - 1) : std::string(); }
  // Gives up its descriptors; its listing goes on from where it stood.
  void Close() {
    if (listing) {
      FolderEntry next;
      const auto more = listing->Next(next);
      if (more && *more) {
        pending = std::move(next);
      } else {
        listedToEnd = true;
        if (!more) listingError = ReasonOf(more.error());
      }
      mark = listing->Mark();
      listing.reset();
    }
    handle.Close();
  }
  // Whether anything of it is left to walk.
  bool HasMore() const { return !done && (pending || !listedToEnd); }
};

class Walker {
 public:
  Walker(const Folder& rootFolder, const std::string& root, WorkBuffer& buffer, const ScanOptions& options,
         ScanSink& sink)
      : rootFolder_(rootFolder),
        root_(root),
        options_(options),
        sink_(sink),
        shares_(options.jobs, FreeDescriptors()),
        pipeline_(sink, buffer, shares_.workers, options.rating, [this] { ReleaseHandles(); }) {
    for (const FolderId& skip : options.skipFolders) skip_.insert(skip);
  }

  void Run() {
    auto root = Retrying([&] { return rootFolder_.Duplicate(); });
    if (!root) {
      sink_.Unreadable({root_, true, ReasonOf(root.error())});
      return;
    }
    entered_.insert(root->Id());
    if (skip_.contains(root->Id()) || IsQuarantineFolder(*root, RootName())) {
      sink_.Unreadable({root_, true, Error::Of(ErrorKind::kQuarantineFolder)});
      return;
    }
    Push(std::move(*root), std::string(), true, false);

    while (!stack_.empty()) {
      if (!NextEntry(stack_.back(), entry_)) {
        Pop();
        continue;
      }
      if (!Handle(entry_)) continue;  // a folder was entered: its own loop checks the stop
      if (!sink_.GoingOn()) stack_.back().done = true;
    }
    pipeline_.Drain();
  }

 private:
  // Runs `open`; when it fails for want of descriptors, lets go of the
  // handles the walk can reopen and tries once more.
  template <typename Open>
  auto Retrying(Open open) -> decltype(open()) {
    auto result = open();
    if (!result && OutOfDescriptors(result.error())) {
      ReleaseHandles();
      result = open();
    }
    return result;
  }

  // Closes every handle but the innermost folder's, and lets go of the
  // folder handles kept for the workers.
  void ReleaseHandles() {
    if (!stack_.empty()) stack_.back().shared.reset();
    if (firstOpen_ + 1 >= stack_.size()) return;
    for (std::size_t i = firstOpen_; i + 1 < stack_.size(); ++i) stack_[i].Close();
    firstOpen_ = stack_.size() - 1;
  }

  // The next entry of the innermost folder, its listing opened (again) when
  // needed; false at its end, or when the rest cannot be listed (recorded).
  bool NextEntry(Frame& top, FolderEntry& entry) {
    if (top.done) return false;
    if (top.pending) {
      entry = std::move(*top.pending);
      top.pending.reset();
      return true;
    }
    if (top.listedToEnd) {
      if (top.listingError) Record({path_, true, *top.listingError});
      top.done = true;
      return false;
    }
    if (!top.listing) {
      auto listing = Retrying([&] { return Folder::Listing::Open(top.handle, top.mark); });
      if (!listing) {
        Record({path_, true, ReasonOf(listing.error())});
        top.done = true;
        return false;
      }
      top.listing = std::move(listing).value();
    }
    const auto more = top.listing->Next(entry);
    if (more && *more) return true;
    if (!more) Record({path_, true, ReasonOf(more.error())});
    top.listing.reset();
    top.done = true;
    return false;
  }

  // Handles one entry of the innermost folder; false when it entered a folder.
  bool Handle(const FolderEntry& entry) {
    const Frame& folder = stack_.back();
    EntryKind kind = entry.kind;
    std::optional<Error> typeError;
    if (kind == EntryKind::kLink) {
      const auto type = folder.handle.TypeOf(entry.name);
      kind = type ? *type : EntryKind::kOther;
      if (!type) typeError = type.error();
    }
    if (LeftAlone(entry.name, kind == EntryKind::kFolder)) return true;
    if (kind == EntryKind::kFolder) return !Enter(entry.name, entry.kind == EntryKind::kLink);

    // Every other entry counts as a file scanned; only regular files are
    // rated, the rest counted as they are. A link that leads nowhere hides
    // nothing; one whose target cannot be told is unreadable.
    EntryPath path(folder.path, entry.name);
    if (typeError) {
      if (LeadsNowhere(*typeError)) typeError.reset();
      pipeline_.Count(std::move(path), std::move(typeError));
    } else if (kind != EntryKind::kFile) {
      pipeline_.Count(std::move(path));
    } else if (auto shared = pipeline_.HasWorkers() ? SharedFolder() : nullptr) {
      pipeline_.Hand(std::move(path), std::move(shared));
    } else {
      // Rated here and now, in its turn after everything handed over before it.
      pipeline_.RateHere(std::move(path), folder.handle);
    }
    return true;
  }

  // Whether the user's exclusions leave the entry `name` of the innermost
  // folder alone (said to the sink, in its turn): matched by its path
  // relative to the scanned folder.
  bool LeftAlone(const std::string& name, bool folder) {
    const Exclusions* exclusions = options_.exclusions.get();
    if (exclusions == nullptr || exclusions->Empty()) return false;
    relative_.assign(path_, root_.size());
    relative_ += name;
    if (!exclusions->Excluded(relative_, folder)) return false;
    pipeline_.Excluded(folder ? path_ + name + kPathSeparator : path_ + name, folder);
    return true;
  }

  // A handle of the innermost folder that workers can keep while the walk
  // moves on: one per folder, let go once its files are rated. Nothing when
  // it cannot be had; the walk then rates the file itself.
  std::shared_ptr<const Folder> SharedFolder() {
    Frame& top = stack_.back();
    if (!top.shared && lent_->load() < shares_.shared) {
      auto again = top.handle.Duplicate();
      if (again) {
        lent_->fetch_add(1);
        // Counted back by whichever thread lets go of it last.
        top.shared = std::shared_ptr<const Folder>(new Folder(std::move(again).value()),
                                                         [lent = lent_](const Folder* folder) {
                                                           delete folder;
                                                           lent->fetch_sub(1);
                                                         });
      }
    }
    return top.shared;
  }

  // A step of the walk's own, in its turn after the files met before it.
  void Record(UnreadableEntry entry) { pipeline_.Unreadable(std::move(entry)); }
  void FolderWalked() { pipeline_.FolderWalked(); }

  // Enters the subfolder `name` of the innermost folder unless it was
  // entered before, is to be skipped, or lies where the walk does not go.
  // True when it was entered. A link is followed only when the listing
  // called the entry one (`viaLink`); a folder listed as such and turned
  // into a link (or anything else) since is recorded as changed.
  bool Enter(const std::string& name, bool viaLink) {
    auto sub = Retrying([&] { return OpenEntry(stack_.back().handle, name, viaLink); });
    if (!sub) {
      if (viaLink && LeadsNowhere(sub.error())) return false;
      Record({path_ + name + kPathSeparator, true, ReasonOf(sub.error())});
      FolderWalked();
      return false;
    }
    const FolderId id = sub->Id();
    if (entered_.contains(id) || !MayEnter(*sub, viaLink)) return false;
    entered_.insert(id);
    // No quarantine is walked, wherever it lies: its stored files are held
    // already, and moving them again would lose them from its journal.
    if (skip_.contains(id) || IsQuarantineFolder(*sub, name)) {
      Record({path_ + name + kPathSeparator, true, Error::Of(ErrorKind::kQuarantineFolder)});
      FolderWalked();
      return false;
    }
    Push(std::move(sub).value(), name, stack_.back().reachedByName && !viaLink, viaLink);
    return true;
  }

  // The scanned folder's own name, as its real path ends.
  std::string RootName() const {
    const auto resolved = ResolvedPath(root_);
    return resolved ? std::string(SplitLastName(*resolved).second) : std::string();
  }

  // Opens the folder entry `name` of `folder` the way its listing allows.
  static Result<Folder> OpenEntry(const Folder& folder, const std::string& name, bool viaLink) {
    auto sub = folder.OpenFolder(name, viaLink ? Links::kFollow : Links::kNoFollow);
    if (!sub && !viaLink &&
        (sub.error().Is(std::errc::not_a_directory) || sub.error().Is(std::errc::too_many_symbolic_link_levels))) {
      return FolderChangedError().During(Operation::kOpen, name);
    }
    return sub;
  }

  // How far the walk goes: within the file system it is on; onto a file
  // system mounted inside the tree only by name from the scanned folder,
  // and never onto a kernel one; anywhere when the options say so.
  bool MayEnter(const Folder& sub, bool viaLink) {
    const Frame& parent = stack_.back();
    if (options_.crossFileSystems || sub.Id().device == parent.id.device) return true;
    if (viaLink || !parent.reachedByName) return false;
    auto [known, inserted] = kernelDevices_.try_emplace(sub.Id().device, false);
    if (inserted) known->second = sub.OnKernelFileSystem();
    return !known->second;
  }

  void Push(Folder handle, const std::string& name, bool reachedByName, bool viaLink) {
    std::shared_ptr<const PathFolder> path;
    if (stack_.empty()) {
      path_ = root_;
      path = std::make_shared<const PathFolder>(PathFolder{nullptr, root_});
    } else {
      path_ += name;
      path_ += kPathSeparator;
      path = std::make_shared<const PathFolder>(PathFolder{stack_.back().path, name + kPathSeparator});
      // The workers keep what they need of the folder above; its own is
      // made again when the walk is back in it.
      stack_.back().shared.reset();
    }
    const FolderId id = handle.Id();
    stack_.push_back(Frame{std::move(handle), id, std::move(path), path_.size(), reachedByName, viaLink});
    KeepWithinBudget();
  }

  // The innermost folders keep their handles; the outermost give theirs up.
  void KeepWithinBudget() {
    while (stack_.size() - firstOpen_ > shares_.frames) stack_[firstOpen_++].Close();
  }

  void Pop() {
    Frame child = std::move(stack_.back());
    stack_.pop_back();
    if (stack_.empty()) return;
    path_.resize(stack_.back().pathLength);
    if (firstOpen_ > stack_.size()) firstOpen_ = stack_.size();
    FolderWalked();
    if (!sink_.GoingOn()) stack_.back().done = true;
    const Frame& parent = stack_.back();
    if (parent.HasMore() && !parent.handle.IsOpen()) Reopen(child.handle);
  }

  // Opens the innermost folder again: through ".." of the folder just left
  // when that leads back to it, otherwise name by name from the scanned
  // folder, checking at every step that each folder is the one the walk
  // went through. When that fails, the rest of the folder is recorded as
  // unread.
  void Reopen(const Folder& child) {
    const std::size_t target = stack_.size() - 1;
    if (child.IsOpen()) {
      auto up = Retrying([&] { return child.OpenFolder(".."); });
      if (up && up->Id() == stack_[target].id) {
        stack_[target].handle = std::move(up).value();
        firstOpen_ = target;
        return;
      }
    }
    // The handles kept on the way down: the innermost ones, within the budget.
    const std::size_t keepFrom = target + 1 > shares_.frames ? target + 1 - shares_.frames : 0;
    Result<Folder> at = Retrying([&] { return rootFolder_.Duplicate(); });
    for (std::size_t level = 0;; ++level) {
      if (at && at->Id() != stack_[level].id) at = FolderChangedError().During(Operation::kOpen, {});
      if (!at) {
        for (std::size_t i = keepFrom; i < target; ++i) stack_[i].Close();
        stack_[target].done = true;
        Record({path_, true, ReasonOf(at.error())});
        return;
      }
      if (level == target) break;
      const Frame& below = stack_[level + 1];
      auto next = Retrying([&] { return OpenEntry(*at, below.Name(), below.viaLink); });
      if (level >= keepFrom) stack_[level].handle = std::move(at).value();
      at = std::move(next);
    }
    stack_[target].handle = std::move(at).value();
    firstOpen_ = keepFrom;
  }

  // The scanned folder as opened when the scan started: the walk reaches
  // everything from it, never by its path again.
  const Folder& rootFolder_;
  const std::string& root_;
  const ScanOptions& options_;
  ScanSink& sink_;

  // How the descriptors are shared out, and how many folder handles are
  // lent to the workers now.
  const DescriptorShares shares_;
  std::shared_ptr<std::atomic<std::size_t>> lent_ = std::make_shared<std::atomic<std::size_t>>(0);
  // The path of the innermost folder: the folders' names down to it.
  std::string path_;
  // The entry in hand, and its path below the scanned folder when the
  // exclusions need it.
  FolderEntry entry_;
  std::string relative_;
  std::vector<Frame> stack_;
  // Frames below this index have their handles closed; the rest are open.
  std::size_t firstOpen_ = 0;
  // Every folder entered in this scan, so none is walked twice.
  std::unordered_set<FolderId, FileIdentityHash> entered_;
  std::unordered_set<FolderId, FileIdentityHash> skip_;
  // Whether each device met by name is a kernel file system.
  std::unordered_map<std::uint64_t, bool> kernelDevices_;
  // Where each file goes: last, so its workers stop before anything they
  // report to, or the handles they hold, go.
  FilePipeline pipeline_;
};

}  // namespace

Error FolderChangedError() { return Error::Of(ErrorKind::kReplacedDuringScan); }

void WalkFolder(const Folder& folder, const std::string& folderPath, WorkBuffer& buffer, const ScanOptions& options,
                ScanSink& sink) {
  Walker(folder, folderPath, buffer, options, sink).Run();
}

}  // namespace drevlin
