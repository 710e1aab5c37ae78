#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace drevlin {

// Names for temporary files made beside the files they become, tried until
// one is free: "." + stem + "." + ten random letters and digits. Lower case
// only, so a file system blind to case tells as many names apart.
class TempNames {
 public:
  // How many names a maker tries before it answers "file exists".
  static constexpr int kAttempts = 100;

  TempNames();
  std::string Next(std::string_view stem);

 private:
  std::mt19937_64 random_;
};

}  // namespace drevlin
