#include "scan/quarantine_vault.h"

#include <chrono>
#include <thread>

#include "platform/checked_move.h"
#include "platform/folder_temp_file.h"
#include "platform/home_folder.h"
#include "platform/path_separator.h"
#include "platform/read_only_file.h"
#include "platform/sha256.h"
#include "platform/utf8.h"
#include "scan/json_fields.h"

namespace drevlin {

namespace {

// How often a busy quarantine is tried again (and a stop looked for).
constexpr auto kLockPoll = std::chrono::milliseconds(100);

// Whether `name` has the form of one of the store's own temporary files, a
// copy or a write that a crash cut short (".<stem>.<random>"). Since stored
// names are kept out of that form (StoredFormOf), only a file stored by an
// older version can have it too: the clean-up asks the journal as well.
bool StaleTemporary(std::string_view name) {
  for (std::string_view stem : {kCopyTempStem, kWriteTempStem}) {
    if (name.size() > stem.size() + 2 && name[0] == '.' && name.substr(1, stem.size()) == stem &&
        name[stem.size() + 1] == '.') {
      return true;
    }
  }
  return false;
}

// The prefix of every temporary name the program makes beside files.
constexpr std::string_view kTemporaryPrefix = ".drevlin-";

// Whether `name` lies in the temporary files' namespace, letter case aside
// (a file system blind to case would let it meet one).
bool InTemporaryNamespace(std::string_view name) {
  if (name.size() < kTemporaryPrefix.size()) return false;
  for (std::size_t i = 0; i < kTemporaryPrefix.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kTemporaryPrefix[i]) return false;
  }
  return true;
}

// The name a file called `name` is stored under: itself, or with "_" in
// front when it would look like one of our temporaries, so that no clean-up
// can take it for one. A restore gives the original name back.
std::string StoredFormOf(std::string_view name) {
  return InTemporaryNamespace(name) ? "_" + std::string(name) : std::string(name);
}

// Reads the manifest opened in `folder`, which `entry` found there, a piece
// at a time: memory stays bounded however long its lines are.
Result<QuarantineManifest> ReadManifest(const Folder& folder, const EntryInfo& entry, const std::string& path) {
  auto file = ReadOnlyFile::OpenIn(folder, std::string(kManifestName));
  if (!file) {
    const Error& why = file.error();
    if (why.Is(ErrorKind::kNotRegularFile)) return Error::Of(ErrorKind::kNotRegularFile, Operation::kRead, path);
    if (why.Is(std::errc::no_such_file_or_directory)) return Error::Of(ErrorKind::kNoManifest, Operation::kNone, path);
    return Error::System(why.system, Operation::kRead, path);
  }
  // The file read is the one whose owner and links were checked.
  if (entry.kind == EntryKind::kFile &&
      (file->Identity().device != entry.identity.device || file->Identity().inode != entry.identity.inode ||
       file->Identity().inodeHigh != entry.identity.inodeHigh)) {
    return Error::System(std::make_error_code(std::errc::resource_unavailable_try_again), Operation::kRead, path);
  }
  QuarantineManifest::Reader reader;
  std::vector<std::uint8_t> chunk(64 * 1024);
  for (std::uint64_t offset = 0;;) {
    const auto got = file->ReadAt(offset, chunk);
    if (!got) return Error::System(got.error().system, Operation::kRead, path);
    const std::size_t read = *got;
    if (read == 0) break;
    reader.Feed(std::string_view(reinterpret_cast<const char*>(chunk.data()), read));
    offset += read;
  }
  return std::move(reader).Finish();
}

// Whether `name` has the form of a restore's copy on its way in
// (".<stem>.<random>"), one plain name: only such a name an intent gives is
// ever removed from the user's folder.
bool IsRestoreTemporary(std::string_view name) {
  const std::string prefix = "." + std::string(kRestoreTempStem) + ".";
  return name.size() > prefix.size() && name.starts_with(prefix) && IsPlainStoredName(name);
}

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Whether the rated file of `intent` still sits at its place with the
// stored copy's bytes: a copy whose original was never removed. Its folder
// is reached as a path (links followed): the file's own identity and bytes
// decide. A size other than the copy's (`storedSize`) decides at once, so a
// file grown meanwhile is never read whole.
bool OriginalKept(const QuarantineRecord& intent, const Folder& store, std::uint64_t storedSize) {
  const auto [folder, name] = SplitLastName(intent.original);
  auto from = Folder::Open(std::string(folder), Hold::kPinned);
  if (!from) return false;
  const auto entry = from->Look(name);
  if (!entry || entry->kind != EntryKind::kFile || entry->identity.device != intent.rated.device ||
      entry->identity.inode != intent.rated.inode || entry->identity.size != storedSize) {
    return false;
  }
  const auto original = from->ReadFile(name);
  const auto stored = store.ReadFile(intent.stored);
  return original && stored && *original == *stored;
}

}  // namespace

std::optional<std::string> QuarantineFolder() {
  auto home = HomeFolder();
  if (!home) return std::nullopt;
  std::string folder = WithTrailingSeparator(std::move(*home));
  folder += kQuarantineFolderName;
  return folder;
}

Result<QuarantineVault> QuarantineVault::Open(Mode mode, const VaultWait& wait, RefusedOwner* refused) {
  auto home = HomeFolder();
  if (!home) return Error::Of(ErrorKind::kNoHomeFolder);
  const std::string path = WithTrailingSeparator(*home) + std::string(kQuarantineFolderName);
  // The home folder is trusted as it is named: a link to it is followed.
  auto homeFolder = Folder::Open(*home, Hold::kPinned);
  if (!homeFolder) return homeFolder.error().During(Operation::kOpen, *home);
  if (mode == Mode::kExisting) {
    const auto look = homeFolder->Look(kQuarantineFolderName);
    if (look && look->kind == EntryKind::kMissing) {
      return Error::Of(ErrorKind::kNoQuarantineFolder, Operation::kNone, path);
    }
  }
  // Made when missing; a link of that name is not followed.
  auto folder = homeFolder->MakeChild(kQuarantineFolderName, 0700);
  if (!folder) return folder.error().During(mode == Mode::kCreate ? Operation::kCreate : Operation::kOpen, path);
  const auto folderOwner = folder->OwnershipOf({});
  if (!folderOwner) return folderOwner.error().During(Operation::kRead, path);
  if (auto unsafe = RefusedOwnership(*folderOwner, path, refused)) return std::move(*unsafe);

  // Another holder is named at once; the wait goes on only while it holds
  // the lock, and a stop ends it with nothing done.
  Status locked = folder->TryLock();
  const auto busy = [&locked] { return !locked && locked.error().Is(std::errc::resource_unavailable_try_again); };
  if (busy() && wait.waiting) wait.waiting();
  while (busy()) {
    if (wait.stop != nullptr && wait.stop->load()) {
      return Error::Of(ErrorKind::kStoppedWhileBusy, Operation::kNone, path);
    }
    std::this_thread::sleep_for(kLockPoll);
    locked = folder->TryLock();
  }
  if (!locked) return locked.error().During(Operation::kLock, path);

  const std::string manifestPath = path + kPathSeparator + std::string(kManifestName);
  std::optional<AppendFile> journal;
  auto manifestEntry = folder->Look(kManifestName);
  if (manifestEntry && manifestEntry->kind != EntryKind::kMissing) {
    // A link is never followed: the journal would be appended to whatever
    // it points to. No mode of a link means anything.
    if (manifestEntry->kind == EntryKind::kLink) {
      return Error::Of(ErrorKind::kManifestIsLink, Operation::kNone, manifestPath);
    }
    const auto manifestOwner = folder->OwnershipOf(kManifestName);
    if (manifestOwner) {
      if (auto unsafe = RefusedOwnership(*manifestOwner, manifestPath, refused)) return std::move(*unsafe);
    }
    // Another name for the same file would receive every line too.
    if (manifestEntry->kind == EntryKind::kFile && manifestEntry->links > 1) {
      return Error::Of(ErrorKind::kManifestHasLinks, Operation::kNone, manifestPath);
    }
  } else if (manifestEntry && mode == Mode::kCreate) {
    // The first quarantine starts the manifest (files an older version left
    // here simply have no record).
    auto made = AppendFile::Open(*folder, kManifestName, 0600, /*create=*/true);
    if (!made) return made.error().During(Operation::kCreate, manifestPath);
    journal = std::move(made).value();
    // The new manifest's name reaches the disk before any line in it counts.
    folder->Sync();
    manifestEntry = folder->Look(kManifestName);
  }
  if (!manifestEntry) return manifestEntry.error().During(Operation::kRead, manifestPath);
  if (manifestEntry->kind == EntryKind::kMissing) return Error::Of(ErrorKind::kNoManifest, Operation::kNone, manifestPath);
  auto manifest = ReadManifest(*folder, *manifestEntry, manifestPath);
  if (!manifest) return std::move(manifest).error();
  QuarantineVault vault(path, std::move(folder).value(), std::move(manifest).value());
  vault.journal_ = std::move(journal);
  for (QuarantineNote damaged : vault.manifest_.Damaged()) {
    damaged.path = manifestPath;
    vault.notes_.push_back(std::move(damaged));
  }
  const auto names = vault.folder_.Names();
  vault.Settle(names ? *names : std::vector<std::string>());
  return vault;
}

void QuarantineVault::Settle(const std::vector<std::string>& names) {
  // Only a move cut short leaves a temporary, and its intent is still open:
  // it names the temporary, or (written before intents did) any name of
  // that form may be its.
  std::unordered_set<std::string> announced;
  bool unnamed = false;
  for (const QuarantineRecord& intent : manifest_.Pending()) {
    if (intent.copyTemp.empty()) unnamed = true;
    announced.insert(intent.copyTemp);
  }
  for (const std::string& name : names) {
    if (!StaleTemporary(name) || manifest_.FindHeld(name) != nullptr || (!unnamed && !announced.contains(name))) {
      taken_.insert(name);
      continue;
    }
    // Its original was never removed (that happens only once the copy is
    // in place under its stored name), so nothing is lost with it.
    if (const Status removed = folder_.RemoveFile(name); !removed) {
      taken_.insert(name);
      notes_.push_back({.kind = NoteKind::kTemporaryNotRemoved,
                        .path = path_ + kPathSeparator + name,
                        .error = NoteReason(removed.error())});
    }
  }
  for (const QuarantineRecord& intent : manifest_.Pending()) SettleIntent(intent);
  for (const ReleaseIntent& intent : manifest_.PendingReleases()) SettleRelease(intent);
  if (unflushed_) Flush();
}

void QuarantineVault::SettleIntent(const QuarantineRecord& intent) {
  const auto note = [&](NoteKind kind, std::optional<Error> why = std::nullopt) {
    notes_.push_back({.kind = kind, .line = intent.line, .stored = intent.stored, .path = intent.original,
                      .error = why ? std::optional(NoteReason(*why)) : std::nullopt});
  };
  const auto look = folder_.Look(intent.stored);
  if (!look) {
    note(NoteKind::kCutShortUnsettled, look.error());
    return;
  }
  const EntryInfo& stored = *look;
  if (stored.kind == EntryKind::kMissing) {
    // The file never moved.
    Abandon(intent.stored);
    return;
  }
  if (stored.kind != EntryKind::kFile) {
    note(NoteKind::kCutShortNotAFile);
    Abandon(intent.stored);
    return;
  }
  if (OriginalKept(intent, folder_, stored.identity.size)) {
    if (const Status removed = folder_.RemoveFile(intent.stored); !removed) {
      note(NoteKind::kCutShortSecondCopy, removed.error());
      return;
    }
    Abandon(intent.stored);
    note(NoteKind::kCutShortUndone);
    return;
  }
  QuarantineRecord record = intent;
  if (const Status settled = SettleStoredFile(folder_, intent.stored, record.kept); !settled) {
    note(NoteKind::kCutShortStoredUnreadable, settled.error());
    return;
  }
  record.line = 0;
  if (auto recorded = Record(record); !recorded) {
    note(NoteKind::kCutShortNotRecorded, recorded.error());
    return;
  }
  note(NoteKind::kCutShortCompleted);
}

void QuarantineVault::SettleRelease(const ReleaseIntent& intent) {
  const QuarantineRecord* record = manifest_.FindHeld(intent.stored);
  if (record == nullptr) return;  // a held record is all a release intent stands on
  const auto note = [&](NoteKind kind, std::string path = {}, std::optional<Error> why = std::nullopt) {
    notes_.push_back({.kind = kind, .line = intent.line, .stored = intent.stored, .path = std::move(path),
                      .error = why ? std::optional(NoteReason(*why)) : std::nullopt});
  };
  const auto storedLook = folder_.Look(intent.stored);
  if (!storedLook) {
    note(NoteKind::kCutShortUnsettled, {}, storedLook.error());
    return;
  }
  const bool storedThere = storedLook->kind != EntryKind::kMissing;
  if (intent.kind == ReleaseIntent::Kind::kDelete) {
    // Removed: recorded so. Still there: nothing happened, and it stays
    // held (the listing shows it; a delete is never finished unasked).
    if (storedThere) {
      Abandon(intent.stored);
    } else if (Deleted(intent.stored, UnixTimeNow())) {
      note(NoteKind::kDeleteCompleted);
    }
    return;
  }

  // The folder the file was going into, while it is still that folder: a
  // link on the way is followed, since only its identity counts.
  const auto [folderPath, name] = SplitLastName(intent.to);
  auto to = Folder::Open(std::string(folderPath), Hold::kPinned);
  FolderId expected = intent.folder;
  expected.size = 0;
  if (!to || to->Id() != expected) {
    Abandon(intent.stored);
    note(NoteKind::kRestoreFolderGone, intent.to);
    return;
  }
  // A copy on its way in, by the name the intent gave it; a file of that
  // name that cannot be the copy (not a plain file, larger) is not ours.
  if (IsRestoreTemporary(intent.temporary)) {
    const auto temp = to->Look(intent.temporary);
    if (temp && temp->kind == EntryKind::kFile && temp->links == 1 && temp->identity.size <= record->kept.size) {
      if (const Status removed = to->RemoveFile(intent.temporary); !removed) {
        notes_.push_back({.kind = NoteKind::kTemporaryNotRemoved,
                          .path = WithTrailingSeparator(std::string(folderPath)) + intent.temporary,
                          .error = NoteReason(removed.error())});
        return;  // tried again next time
      }
    }
  }
  // In place when the destination holds the recorded bytes (then given
  // their mode); the stored copy, if still there, must hold them too.
  const bool inPlace = static_cast<bool>(SettleReturnedFile(*to, name, record->kept));
  if (inPlace && storedThere) {
    StoredFile stored = record->kept;
    const auto bytes = folder_.ReadFile(intent.stored);
    if (!bytes || bytes->size() != record->kept.size || Sha256Of(*bytes) != record->kept.digest) {
      // Not the same bytes: both stay, the record with them.
      Abandon(intent.stored);
      note(NoteKind::kRestoreUndone, intent.to);
      return;
    }
    if (const Status removed = folder_.RemoveFile(intent.stored); !removed) {
      note(NoteKind::kCutShortUnsettled, {}, removed.error());
      return;
    }
  }
  if (inPlace) {
    if (Restored(intent.stored, intent.to, UnixTimeNow())) note(NoteKind::kRestoreCompleted, intent.to);
    return;
  }
  // Nothing moved (or the stored file is gone, which the listing says).
  Abandon(intent.stored);
  if (storedThere) note(NoteKind::kRestoreUndone, intent.to);
}

std::string QuarantineVault::ManifestPath() const { return path_ + kPathSeparator + std::string(kManifestName); }

Status QuarantineVault::Append(const std::string& line) {
  if (!journal_) {
    auto opened = AppendFile::Open(folder_, kManifestName, 0600, /*create=*/false);
    if (!opened) return opened.error().During(Operation::kWrite, ManifestPath());
    journal_ = std::move(opened).value();
  }
  // A line left open by a crash or a failed write is ended first, so this
  // one stands alone.
  const std::string bytes = manifest_.EndsInsideALine() ? "\n" + line : line;
  const Status appended = journal_->Append(BytesOf(bytes));
  manifest_.MarkLineOpen(!appended);
  if (!appended) return appended.error().During(Operation::kWrite, ManifestPath());
  unflushed_ = true;
  return {};
}

Status QuarantineVault::Flush(bool withFolder) {
  // The moves the lines record reach the disk with them. Between files
  // the journal's own flush is enough: a record whose move did not reach
  // the disk only names a stored file that is gone, and loses nothing.
  if (withFolder) folder_.Sync();
  if (!unflushed_) return {};
  if (const Status flushed = journal_->Flush(); !flushed) return flushed.error().During(Operation::kWrite, ManifestPath());
  unflushed_ = false;
  return {};
}

Status QuarantineVault::Intend(const QuarantineRecord& record) {
  if (auto appended = Append(QuarantineManifest::IntentLine(record)); !appended) return appended;
  if (auto flushed = Flush(/*withFolder=*/false); !flushed) return flushed;
  manifest_.Intend(record);
  return {};
}

Status QuarantineVault::Record(QuarantineRecord record) {
  if (auto appended = Append(QuarantineManifest::QuarantinedLine(record)); !appended) return appended;
  manifest_.Take(std::move(record));
  return {};
}

Status QuarantineVault::Abandon(std::string_view stored) {
  if (auto appended = Append(QuarantineManifest::AbandonedLine(stored)); !appended) return appended;
  manifest_.Abandon(stored);
  return {};
}

Status QuarantineVault::Restored(std::string_view stored, std::string_view to, std::int64_t time) {
  if (auto appended = Append(QuarantineManifest::RestoredLine(stored, to, time)); !appended) return appended;
  manifest_.Release(stored);
  // Flushed with the run's end: should the line be lost, the record names
  // a stored file that is gone, and nothing is lost with it.
  return {};
}

Status QuarantineVault::IntendRelease(const ReleaseIntent& intent, bool flush) {
  if (auto appended = Append(QuarantineManifest::ReleaseIntentLine(intent)); !appended) return appended;
  if (flush) {
    if (auto flushed = Flush(/*withFolder=*/false); !flushed) return flushed;
  }
  manifest_.IntendRelease(intent);
  return {};
}

Status QuarantineVault::Deleted(std::string_view stored, std::int64_t time) {
  if (auto appended = Append(QuarantineManifest::DeletedLine(stored, time)); !appended) return appended;
  manifest_.Delete(stored);
  return {};
}

bool QuarantineVault::Taken(const std::string& name) const {
  return name == kManifestName || taken_.contains(name) || manifest_.FindHeld(name) != nullptr;
}

std::string ShortenedName(std::string_view name, std::size_t limit) {
  if (name.size() <= limit) return std::string(name);
  std::size_t cut = limit;
  if (IsValidUtf8(name)) {
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  }
  return std::string(name.substr(0, cut));
}

std::string QuarantineVault::FreeName(std::string_view original) {
  const std::string name = StoredFormOf(original);
  const std::size_t limit = folder_.MaxNameLength();
  std::string candidate = ShortenedName(name, limit);
  if (candidate.size() == name.size() && !Taken(candidate)) {
    taken_.insert(candidate);
    return candidate;
  }
  std::uint64_t& number = nextNumber_.try_emplace(name, 1).first->second;
  for (;; ++number) {
    std::string suffix = std::to_string(number);
    suffix.insert(0, suffix.size() < 3 ? 3 - suffix.size() : 0, '0');
    suffix.insert(0, 1, '.');
    candidate = ShortenedName(name, limit - suffix.size()) + suffix;
    if (!Taken(candidate)) {
      ++number;
      taken_.insert(candidate);
      return candidate;
    }
  }
}

}  // namespace drevlin
