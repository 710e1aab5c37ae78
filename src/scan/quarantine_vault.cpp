#include "scan/quarantine_vault.h"

#include <chrono>
#include <thread>

#include "platform/checked_move.h"
#include "platform/error_code.h"
#include "platform/folder_temp_file.h"
#include "platform/home_folder.h"
#include "platform/path_separator.h"
#include "platform/utf8.h"
#include "scan/json_fields.h"

namespace drevlin {

namespace {

// How often a busy quarantine is tried again (and a stop looked for).
constexpr auto kLockPoll = std::chrono::milliseconds(100);

// Whether `name` is one of the store's own temporary files, a copy or a
// write that a crash cut short (".<stem>.<random>"). Nothing else holds them.
bool StaleTemporary(std::string_view name) {
  for (std::string_view stem : {kCopyTempStem, kWriteTempStem}) {
    if (name.size() > stem.size() + 2 && name[0] == '.' && name.substr(1, stem.size()) == stem &&
        name[stem.size() + 1] == '.') {
      return true;
    }
  }
  return false;
}

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Why the folder or manifest at `path` is refused, empty when it is safe:
// whoever else owns or may write to it could plant records that make a
// restore create files where they choose.
std::string Unsafe(const Ownership& ownership, std::string_view what, const std::string& path, const char* mode) {
  if (ownership.ownedByCaller && !ownership.othersMayWrite) return {};
  std::string text = std::string(what) + " " + path + " belongs to " + ownership.owner;
  if (ownership.mode != 0) text += " (mode " + OctalMode(ownership.mode) + ")";
  text += ownership.ownedByCaller ? " and others may write to it" : ", not to the user running Drevlin";
  text += ": it is not used, since whoever else can change it could make a restore put files where they choose; "
          "move it aside, or make it yours alone (mode ";
  text += mode;
  text += ")";
  return text;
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

std::optional<QuarantineVault> QuarantineVault::Open(Mode mode, std::string& error, const VaultWait& wait,
                                                     bool* stopped) {
  auto home = HomeFolder();
  if (!home) {
    error = "there is no home folder to hold the quarantine folder (HOME is not set and the user has no password entry)";
    return std::nullopt;
  }
  const std::string path = WithTrailingSeparator(*home) + std::string(kQuarantineFolderName);
  std::error_code ec;
  // The home folder is trusted as it is named: a link to it is followed.
  auto homeFolder = Folder::Open(*home, Hold::kPinned);
  if (!homeFolder) {
    error = "cannot open the home folder " + *home + " for the quarantine folder: " + MessageOf(homeFolder.error());
    return std::nullopt;
  }
  if (mode == Mode::kExisting) {
    const auto look = homeFolder->Look(kQuarantineFolderName);
    if (look && look->kind == EntryKind::kMissing) {
      error = "there is no quarantine folder " + path;
      return std::nullopt;
    }
  }
  // Made when missing; a link of that name is not followed.
  auto folder = homeFolder->MakeChild(kQuarantineFolderName, 0700);
  if (!folder) {
    error = "cannot " + std::string(mode == Mode::kCreate ? "create or open" : "open") + " the quarantine folder " +
            path + ": " + MessageOf(folder.error());
    return std::nullopt;
  }
  const auto folderOwner = folder->OwnershipOf({});
  if (!folderOwner) {
    error = "cannot tell who owns the quarantine folder " + path + ": " + MessageOf(folderOwner.error());
    return std::nullopt;
  }
  if (error = Unsafe(*folderOwner, "the quarantine folder", path, "0700"); !error.empty()) return std::nullopt;

  // Another holder is named at once; the wait goes on only while it holds
  // the lock, and a stop ends it with nothing done.
  const auto tryLock = [&] {
    const Status locked = folder->TryLock();
    return locked ? std::error_code() : CodeOf(locked.error());
  };
  ec = tryLock();
  if (ec == std::errc::resource_unavailable_try_again && wait.waiting) wait.waiting();
  while (ec == std::errc::resource_unavailable_try_again) {
    if (wait.stop != nullptr && wait.stop->load()) {
      if (stopped != nullptr) *stopped = true;
      error = "stopped while another Drevlin was using the quarantine folder " + path + ": nothing was done";
      return std::nullopt;
    }
    std::this_thread::sleep_for(kLockPoll);
    ec = tryLock();
  }
  if (ec) {
    error = "cannot lock the quarantine folder " + path + ": " + ec.message();
    return std::nullopt;
  }

  const std::string manifestPath = path + kPathSeparator + std::string(kManifestName);
  std::optional<AppendFile> journal;
  const auto manifestEntry = folder->Look(kManifestName);
  if (manifestEntry && manifestEntry->kind != EntryKind::kMissing) {
    const auto manifestOwner = folder->OwnershipOf(kManifestName);
    if (manifestOwner && !(error = Unsafe(*manifestOwner, "the quarantine manifest", manifestPath, "0600")).empty()) {
      return std::nullopt;
    }
  } else if (manifestEntry && mode == Mode::kCreate) {
    // The first quarantine starts the manifest (files an older version left
    // here simply have no record).
    auto made = AppendFile::Open(*folder, kManifestName, 0600, /*create=*/true);
    if (!made) {
      error = "cannot write the quarantine manifest " + manifestPath + ": " + MessageOf(made.error());
      return std::nullopt;
    }
    journal = std::move(made).value();
    // The new manifest's name reaches the disk before any line in it counts.
    folder->Sync();
  }
  auto bytes = folder->ReadFile(kManifestName);
  ec = bytes ? std::error_code() : CodeOf(bytes.error());
  if (!bytes) {
    error = ec == std::errc::no_such_file_or_directory
                ? "the quarantine manifest " + manifestPath + " is missing, so nothing is known of what the folder holds"
                : "cannot read the quarantine manifest " + manifestPath + ": " + ec.message();
    return std::nullopt;
  }
  std::string damage;
  auto manifest = QuarantineManifest::Parse(*bytes, damage);
  QuarantineVault vault(path, std::move(folder).value(), std::move(*manifest));
  vault.journal_ = std::move(journal);
  for (const std::string& damaged : vault.manifest_.Damaged()) {
    vault.notes_.push_back("the quarantine manifest " + manifestPath + ": " + damaged +
                           "; it is skipped and left as it is");
  }
  const auto names = vault.folder_.Names();
  vault.Settle(names ? *names : std::vector<std::string>());
  return vault;
}

void QuarantineVault::Settle(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (!StaleTemporary(name)) {
      taken_.insert(name);
      continue;
    }
    // Its original was never removed (that happens only once the copy is
    // in place under its stored name), so nothing is lost with it.
    if (const Status removed = folder_.RemoveFile(name); !removed) {
      taken_.insert(name);
      notes_.push_back("a temporary file an interrupted move left, " + path_ + kPathSeparator + name +
                       ", could not be removed: " + MessageOf(removed.error()));
    }
  }
  for (const QuarantineRecord& intent : manifest_.Pending()) SettleIntent(intent);
  if (unflushed_) Flush();
}

void QuarantineVault::SettleIntent(const QuarantineRecord& intent) {
  const std::string where = "line " + std::to_string(intent.line) + " of the quarantine manifest";
  const auto look = folder_.Look(intent.stored);
  if (!look) {
    notes_.push_back(where + ": a move cut short cannot be settled: " + MessageOf(look.error()));
    return;
  }
  const EntryInfo& stored = *look;
  std::error_code error;
  if (stored.kind == EntryKind::kMissing) {
    // The file never moved.
    Abandon(intent.stored);
    return;
  }
  if (stored.kind != EntryKind::kFile) {
    notes_.push_back(where + ": a move cut short is settled as not done, since " + intent.stored +
                     " in the quarantine folder is not a regular file");
    Abandon(intent.stored);
    return;
  }
  if (OriginalKept(intent, folder_, stored.identity.size)) {
    if (const Status removed = folder_.RemoveFile(intent.stored); !removed) {
      error = CodeOf(removed.error());
      notes_.push_back(where + ": a move cut short left a second copy of " + intent.original + " as " +
                       intent.stored + ", which could not be removed: " + error.message());
      return;
    }
    Abandon(intent.stored);
    notes_.push_back(where + ": a move cut short was undone: " + intent.original + " stays where it was");
    return;
  }
  QuarantineRecord record = intent;
  if (const Status settled = SettleStoredFile(folder_, intent.stored, record.kept); !settled) {
    error = CodeOf(settled.error());
    notes_.push_back(where + ": a move cut short left " + intent.stored + ", which cannot be settled: " +
                     error.message());
    return;
  }
  record.line = 0;
  if ((error = Record(record))) {
    notes_.push_back(where + ": a move cut short cannot be recorded: " + error.message());
    return;
  }
  notes_.push_back(where + ": a move cut short was completed: " + intent.original + " is held as " + intent.stored);
}

std::error_code QuarantineVault::Append(const std::string& line) {
  if (!journal_) {
    auto opened = AppendFile::Open(folder_, kManifestName, 0600, /*create=*/false);
    if (!opened) return CodeOf(opened.error());
    journal_ = std::move(opened).value();
  }
  // A line left open by a crash or a failed write is ended first, so this
  // one stands alone.
  const std::string bytes = manifest_.EndsInsideALine() ? "\n" + line : line;
  const Status appended = journal_->Append(BytesOf(bytes));
  const std::error_code error = appended ? std::error_code() : CodeOf(appended.error());
  manifest_.MarkLineOpen(static_cast<bool>(error));
  if (!error) unflushed_ = true;
  return error;
}

std::error_code QuarantineVault::Flush(bool withFolder) {
  // The moves the lines record reach the disk with them. Between files
  // the journal's own flush is enough: a record whose move did not reach
  // the disk only names a stored file that is gone, and loses nothing.
  if (withFolder) folder_.Sync();
  if (!unflushed_) return {};
  if (const Status flushed = journal_->Flush(); !flushed) return CodeOf(flushed.error());
  unflushed_ = false;
  return {};
}

std::error_code QuarantineVault::Intend(const QuarantineRecord& record) {
  if (auto error = Append(QuarantineManifest::IntentLine(record))) return error;
  if (auto error = Flush(/*withFolder=*/false)) return error;
  manifest_.Intend(record);
  return {};
}

std::error_code QuarantineVault::Record(QuarantineRecord record) {
  if (auto error = Append(QuarantineManifest::QuarantinedLine(record))) return error;
  manifest_.Take(std::move(record));
  return {};
}

std::error_code QuarantineVault::Abandon(std::string_view stored) {
  if (auto error = Append(QuarantineManifest::AbandonedLine(stored))) return error;
  manifest_.Abandon(stored);
  return {};
}

std::error_code QuarantineVault::Restored(std::string_view stored, std::string_view to, std::int64_t time) {
  if (auto error = Append(QuarantineManifest::RestoredLine(stored, to, time))) return error;
  manifest_.Release(stored);
  // Flushed with the run's end: should the line be lost, the record names
  // a stored file that is gone, and nothing is lost with it.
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

std::string QuarantineVault::FreeName(std::string_view name) {
  const std::size_t limit = folder_.MaxNameLength();
  std::string candidate = ShortenedName(name, limit);
  if (candidate.size() == name.size() && !Taken(candidate)) {
    taken_.insert(candidate);
    return candidate;
  }
  std::uint64_t& number = nextNumber_.try_emplace(std::string(name), 1).first->second;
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
