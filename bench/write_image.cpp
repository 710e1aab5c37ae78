// Writes one 32-bit PE image that the scan lists (the test fixtures'
// dropper) to the file named on the command line: the finding that
// bench/scan-memory.sh links throughout its trees.
#include <cstdio>
#include <vector>

#include "support/pe_image_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_image FILE\n");
    return 2;
  }
  const std::vector<std::uint8_t> image = drevlin::testing::PeImageBuilder::Dropper().Build();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  const bool written = std::fwrite(image.data(), 1, image.size(), out) == image.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
