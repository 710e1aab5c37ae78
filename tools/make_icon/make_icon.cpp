// Draws the program's icon (the shield with a magnifying glass the Qt window
// paints) as a Windows .ico with a 32 x 32 and a 16 x 16 image of 16 colours,
// for the native window's resources. Built and run on the build host.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Indices into the standard 16-colour palette.
enum : std::uint8_t { kClear = 0, kNavy = 4, kSilver = 7, kBlue = 12, kWhite = 15 };

constexpr std::uint8_t kPalette[16][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// Half the shield's width at height y of the 32 x 32 grid (0 outside it).
double ShieldHalfWidth(double y) {
  if (y < 1.5 || y > 30.5) return 0;
  if (y < 6) return 13.0 * (y - 1.5) / 4.5;
  const double t = (y - 6) / 24.5;
  return 13.0 * std::sqrt(1 - t * t);
}

std::uint8_t ColourAt(double x, double y) {
  const double lens = std::hypot(x - 14, y - 13);
  // The handle: a thick segment from (18, 17.5) to (22.5, 22.5).
  const double hx = 22.5 - 18, hy = 22.5 - 17.5;
  double t = ((x - 18) * hx + (y - 17.5) * hy) / (hx * hx + hy * hy);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const double handle = std::hypot(x - (18 + t * hx), y - (17.5 + t * hy));
  if (lens <= 4.2) return kSilver;
  if (lens <= 6.8 || handle <= 1.4) return kWhite;
  const double half = ShieldHalfWidth(y);
  const double edge = half - std::fabs(x - 16);
  if (edge < 0) return kClear;
  return edge < 1.3 || y < 2.8 || y > 29.4 ? kNavy : kBlue;
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One icon image: the header, the palette, the colour rows bottom up and the
// transparency mask.
std::vector<std::uint8_t> Image(int size) {
  std::vector<std::uint8_t> out;
  Put32(out, 40);
  Put32(out, size);
  Put32(out, size * 2);  // colour and mask together
  Put16(out, 1);
  Put16(out, 4);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 16);
  Put32(out, 0);
  for (const auto& c : kPalette) {
    out.push_back(c[2]);
    out.push_back(c[1]);
    out.push_back(c[0]);
    out.push_back(0);
  }
  const double scale = 32.0 / size;
  std::vector<std::vector<std::uint8_t>> pixels(size, std::vector<std::uint8_t>(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) pixels[y][x] = ColourAt((x + 0.5) * scale, (y + 0.5) * scale);
  }
  const int colourRow = ((size * 4 + 31) / 32) * 4;
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(colourRow);
    for (int x = 0; x < size; ++x) row[x / 2] |= pixels[y][x] << (x % 2 ? 0 : 4);
    out.insert(out.end(), row.begin(), row.end());
  }
  const int maskRow = ((size + 31) / 32) * 4;
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(maskRow);
    for (int x = 0; x < size; ++x) {
      if (pixels[y][x] == kClear) row[x / 8] |= 0x80 >> (x % 8);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::vector<std::uint8_t> images[] = {Image(32), Image(16)};
  std::vector<std::uint8_t> file;
  Put16(file, 0);
  Put16(file, 1);
  Put16(file, 2);
  std::uint32_t offset = 6 + 16 * 2;
  for (int i = 0; i < 2; ++i) {
    const int size = i == 0 ? 32 : 16;
    file.push_back(size);
    file.push_back(size);
    file.push_back(16);
    file.push_back(0);
    Put16(file, 1);
    Put16(file, 4);
    Put32(file, images[i].size());
    Put32(file, offset);
    offset += images[i].size();
  }
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && ok ? 0 : 1;
}
