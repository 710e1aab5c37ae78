/*
 * Checks SHA-256 from three sides: one-shot digests against known vectors, hashing in pieces
 * against the one-shot digest, and hex text parsed back into the digest it came from.
 */
#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drevlin {
namespace {

// The standard test vectors (FIPS 180-2 examples and the million a's).
TEST(Sha256Test, StandardVectors) {
  struct Case {
    std::string input;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // The label is cut to 20 characters, or a failure of the last row would print a million.
  for (const Case& c : cases) EXPECT_EQ(HexText(Sha256Of(c.input)), c.digest) << c.input.substr(0, 20);
}

TEST(Sha256Test, PiecesOfAnySizeGiveTheSameDigest) {
  std::string input;
  // The cast keeps the low byte, and since 7 is odd the values repeat only after 256 bytes, so
  // neighbouring 64-byte blocks differ and a swap would change the digest.
  for (int i = 0; i < 1000; ++i) input += static_cast<char>(i * 7);
  const Sha256Digest whole = Sha256Of(input);
  // Pieces end inside, on and just past a 64-byte block; 129 covers two blocks and one byte.
  for (std::size_t piece : {1u, 55u, 56u, 63u, 64u, 65u, 129u}) {
    Sha256 hash;
    for (std::size_t at = 0; at < input.size(); at += piece) {
      const std::string part = input.substr(at, piece);
      hash.Update(std::span(reinterpret_cast<const std::uint8_t*>(part.data()), part.size()));
    }
    EXPECT_EQ(hash.Finish(), whole) << piece;
  }
}

TEST(Sha256Test, HexTextReadsBack) {
  const Sha256Digest digest = Sha256Of("abc");
  Sha256Digest back{};
  ASSERT_TRUE(ParseHexDigest(HexText(digest), back));
  EXPECT_EQ(back, digest);
  // One text is too short, the other has the right length but no hex digits.
  EXPECT_FALSE(ParseHexDigest("abc", back));
  EXPECT_FALSE(ParseHexDigest(std::string(64, 'g'), back));
}

}  // namespace
}  // namespace drevlin
