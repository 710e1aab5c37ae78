/*
 * Computes SHA-256 over data that arrives in pieces of any length, and converts digests to and
 * from hexadecimal text. Update passes whole 64-byte blocks to Block, which folds them into
 * state_, and keeps the remainder in pending_ for the next call. Finish sends its padding through
 * Update too, then reads the digest out of state_. HashFile and Sha256Of each drive a fresh Sha256
 * through that sequence.
 */
#include "platform/sha256.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/read_only_file.h"

namespace drevlin {

namespace {

constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31, since a shift by 32 is undefined; the callers here pass 2 to 25.
constexpr std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::Block(const std::uint8_t* block) {
  std::array<std::uint32_t, 64> w;
  for (int i = 0; i < 16; ++i) {
    // Big-endian: bytes 01 02 03 04 become 0x01020304. The casts come first because a byte
    // promotes to signed int, where shifting 0x80 by 24 would reach the sign bit.
    w[i] = static_cast<std::uint32_t>(block[4 * i]) << 24 | static_cast<std::uint32_t>(block[4 * i + 1]) << 16 |
           static_cast<std::uint32_t>(block[4 * i + 2]) << 8 | block[4 * i + 3];
  }
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  // Works on copies, as the old state_ is still needed for the addition after the rounds.
  auto [a, b, c, d, e, f, g, h] = state_;
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  const std::array<std::uint32_t, 8> add{a, b, c, d, e, f, g, h};
  for (int i = 0; i < 8; ++i) state_[i] += add[i];
}

void Sha256::Update(std::span<const std::uint8_t> bytes) {
  totalBytes_ += bytes.size();
  std::size_t at = 0;
  if (pendingSize_ > 0) {
    // With 60 bytes pending and 10 new ones, take is 4: that completes a block, and the other 6
    // become the new pending bytes below.
    const std::size_t take = std::min(bytes.size(), pending_.size() - pendingSize_);
    std::memcpy(pending_.data() + pendingSize_, bytes.data(), take);
    pendingSize_ += take;
    at = take;
    // Still short of a block: going on would reach the final copy, which overwrites pending_ from
    // its start.
    if (pendingSize_ < pending_.size()) return;
    Block(pending_.data());
    pendingSize_ = 0;
  }
  for (; bytes.size() - at >= 64; at += 64) Block(bytes.data() + at);
  std::memcpy(pending_.data(), bytes.data() + at, bytes.size() - at);
  pendingSize_ = bytes.size() - at;
}

Sha256Digest Sha256::Finish() {
  // Taken before the padding goes through Update, which adds to totalBytes_.
  const std::uint64_t bits = totalBytes_ * 8;
  // 72 bytes is the longest case: with 56 pending, padSize is 64 and the length takes 8 more. With
  // 3 pending, padSize is 53, and 3 + 53 + 8 fills exactly one block.
  std::array<std::uint8_t, 72> padding{};
  padding[0] = 0x80;
  // Pad to 56 bytes past a block boundary, then the length in bits, big-endian.
  const std::size_t padSize = (pendingSize_ < 56 ? 56 : 120) - pendingSize_;
  for (int i = 0; i < 8; ++i) padding[padSize + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  // This ends on a block boundary, so nothing stays pending and state_ is final.
  Update(std::span(padding.data(), padSize + 8));
  Sha256Digest digest;
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * j));
  }
  return digest;
}

Sha256Digest Sha256Of(std::span<const std::uint8_t> bytes) {
  Sha256 hash;
  hash.Update(bytes);
  return hash.Finish();
}

Result<FileDigest> HashFile(ReadOnlyFile& file) {
  Sha256 hash;
  FileDigest result;
  std::vector<std::uint8_t> chunk(64 * 1024);
  for (;;) {
    // The bytes hashed so far serve as the next read's offset, so a read that fills only part of
    // chunk is continued where it stopped.
    const auto got = file.ReadAt(result.size, chunk);
    if (!got) return got.error().During(Operation::kRead, {});
    const std::size_t read = *got;
    if (read == 0) break;
    hash.Update(std::span<const std::uint8_t>(chunk.data(), read));
    result.size += read;
  }
  result.digest = hash.Finish();
  return result;
}

std::string HexText(const Sha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t b : digest) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

bool ParseHexDigest(std::string_view text, Sha256Digest& digest) {
  if (text.size() != 64) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < 32; ++i) {
    const int hi = nibble(text[2 * i]);
    const int lo = nibble(text[2 * i + 1]);
    // Pairs before the bad one are already stored, so digest may be partly overwritten when this
    // returns false.
    if (hi < 0 || lo < 0) return false;
    digest[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return true;
}

}  // namespace drevlin
