#include "scan/quarantine_vault.h"

#include "platform/home_folder.h"
#include "platform/path_separator.h"
#include "platform/utf8.h"

namespace drevlin {

std::optional<std::string> QuarantineFolder() {
  auto home = HomeFolder();
  if (!home) return std::nullopt;
  std::string folder = WithTrailingSeparator(std::move(*home));
  folder += kQuarantineFolderName;
  return folder;
}

std::optional<QuarantineVault> QuarantineVault::Open(Mode mode, std::string& error) {
  auto home = HomeFolder();
  if (!home) {
    error = "there is no home folder to hold the quarantine folder (HOME is not set and the user has no password entry)";
    return std::nullopt;
  }
  const std::string path = WithTrailingSeparator(*home) + std::string(kQuarantineFolderName);
  std::error_code ec;
  auto homeFolder = FolderHandle::Open(*home, ec);
  if (!homeFolder) {
    error = "cannot open the home folder " + *home + " for the quarantine folder: " + ec.message();
    return std::nullopt;
  }
  if (mode == Mode::kExisting) {
    std::error_code look;
    if (homeFolder->Look(kQuarantineFolderName, look).kind == EntryType::kMissing && !look) {
      error = "there is no quarantine folder " + path;
      return std::nullopt;
    }
  }
  // Made when missing; a link of that name is not followed.
  auto folder = homeFolder->MakeChild(kQuarantineFolderName, 0700, ec);
  if (!folder) {
    error = "cannot " + std::string(mode == Mode::kCreate ? "create or open" : "open") + " the quarantine folder " +
            path + ": " + ec.message();
    return std::nullopt;
  }
  if ((ec = folder->Lock())) {
    error = "cannot lock the quarantine folder " + path + ": " + ec.message();
    return std::nullopt;
  }

  const std::string manifestPath = path + kPathSeparator + std::string(kManifestName);
  auto bytes = folder->ReadFile(kManifestName, ec);
  if (!bytes && ec == std::errc::no_such_file_or_directory && mode == Mode::kCreate) {
    // The first quarantine starts the manifest (files an older version left
    // here simply have no record).
    if ((ec = folder->ReplaceFile(kManifestName, {}, 0600))) {
      error = "cannot write the quarantine manifest " + manifestPath + ": " + ec.message();
      return std::nullopt;
    }
    bytes.emplace();
  }
  if (!bytes) {
    error = ec == std::errc::no_such_file_or_directory
                ? "the quarantine manifest " + manifestPath + " is missing, so nothing is known of what the folder holds"
                : "cannot read the quarantine manifest " + manifestPath + ": " + ec.message();
    return std::nullopt;
  }
  std::string damage;
  auto manifest = QuarantineManifest::Parse(*bytes, damage);
  if (!manifest) {
    error = "the quarantine manifest " + manifestPath + " is damaged (" + damage +
            "); it is left as it is: repair or move it aside by hand";
    return std::nullopt;
  }
  QuarantineVault vault(path, std::move(*folder), std::move(*manifest));
  vault.committedSize_ = vault.manifest_.Bytes().size();
  return vault;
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
  if (!listed_) {
    // One listing per run: every later question is a look-up.
    std::error_code ignored;
    for (std::string& taken : folder_.Names(ignored)) taken_.insert(std::move(taken));
    listed_ = true;
  }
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

std::error_code QuarantineVault::Commit() {
  const std::string& bytes = manifest_.Bytes();
  if (bytes.size() == committedSize_) return {};
  const auto error = folder_.ReplaceFile(
      kManifestName, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0600);
  if (!error) committedSize_ = bytes.size();
  return error;
}

}  // namespace drevlin
