#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drevlin::testing {

// The archive forms the tests write: with libarchive's writer, and a cab
// by hand (StoredCab).
enum class ArchiveForm { kZip, kSevenZip, kTarGz, kTarXz, kCpio, kIso, kCab };

const char* NameOf(ArchiveForm form);

struct ArchiveFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// `files` as an archive of `form`, in memory. With `passphrase` (zip only)
// every member is encrypted with it. `level` is the 7z's and the xz's
// compression level: the lightest (a small dictionary) keeps the writer
// quick; a higher one reaches back far enough to find a copy of a large
// member.
std::vector<std::uint8_t> WriteArchive(ArchiveForm form, const std::vector<ArchiveFile>& files,
                                       const std::string& passphrase = {}, int level = 0);

// `bytes` compressed with gzip alone, as a single file (no archive inside).
std::vector<std::uint8_t> Gzip(const std::vector<std::uint8_t>& bytes);

// `size` bytes that no compressor shrinks, the same for the same seed.
std::vector<std::uint8_t> NoiseBytes(std::size_t size, std::uint32_t seed = 1);

// A zip written by hand with stored members: one local header and its data
// per name, and a central directory whose entry i points at the local
// header of member `pointAt[i]` (its own, when pointAt is empty).
std::vector<std::uint8_t> StoredZip(const std::vector<ArchiveFile>& files, const std::vector<std::size_t>& pointAt = {});

// A cabinet written by hand (libarchive reads cab but cannot write it): one
// folder of uncompressed data blocks holding `files` one after another,
// their names flagged as UTF-8, no checksums.
std::vector<std::uint8_t> StoredCab(const std::vector<ArchiveFile>& files);

}  // namespace drevlin::testing
