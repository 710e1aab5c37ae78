#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace drevlin {

class ReadOnlyFile;

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 (FIPS 180-4), fed in pieces of any size. The quarantine records
// each stored file's digest and checks it before giving the file back.
class Sha256 {
 public:
  Sha256();
  void Update(std::span<const std::uint8_t> bytes);
  // The digest of everything fed so far; the object is spent afterwards.
  Sha256Digest Finish();

 private:
  void Block(const std::uint8_t* block);
  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t totalBytes_ = 0;
};

Sha256Digest Sha256Of(std::span<const std::uint8_t> bytes);
inline Sha256Digest Sha256Of(std::string_view text) {
  return Sha256Of(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// What a file held when it was hashed: its bytes' digest and how many
// bytes that was (the two describe the same bytes, whatever the file's size
// when it was opened).
struct FileDigest {
  Sha256Digest digest{};
  std::uint64_t size = 0;
};

// Hashes everything `file` holds, from its start to its end.
Result<FileDigest> HashFile(ReadOnlyFile& file);

// 64 lowercase hexadecimal digits.
std::string HexText(const Sha256Digest& digest);
// The digest written by HexText (either case); false for anything else.
bool ParseHexDigest(std::string_view text, Sha256Digest& digest);

}  // namespace drevlin
