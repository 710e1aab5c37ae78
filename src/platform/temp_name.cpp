/*
 * Draws candidate names from a generator seeded once per object, so repeated calls move on to new
 * ones.
 */
#include "platform/temp_name.h"

namespace drevlin {

TempNames::TempNames() {
  std::random_device seed;
  // Two draws, one for each half of the 64-bit seed.
  random_.seed((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
}

std::string TempNames::Next(std::string_view stem) {
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".";
  name += stem;
  name += '.';
  for (int i = 0; i < 10; ++i) name += kAlphabet[random_() % kAlphabet.size()];
  return name;
}

}  // namespace drevlin
