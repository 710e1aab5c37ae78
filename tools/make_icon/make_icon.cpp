// Draws the program's icon (the shield with a magnifying glass the Qt window
// paints, same shapes and colours) for the Windows build, on the build host:
//
//   make_icon ICO [WIZARD_BMP HEADER_BMP]
//
// ICO holds 16 to 256 px images in 32-bit colour with alpha (the 256 px one
// PNG-compressed, as Explorer expects); the two bitmaps are the installer's
// side picture (164 x 314) and page header (150 x 57), the icon on a light
// ground. Edges are smoothed by sampling each pixel on a grid.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Point {
  double x, y;
};

struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;  // straight, 0..1
};

constexpr Rgba kShieldPen{0x0b / 255.0, 0x3d / 255.0, 0x91 / 255.0, 1};
constexpr Rgba kShieldFill{0x1e / 255.0, 0x6f / 255.0, 0xd9 / 255.0, 1};
constexpr Rgba kLensFill{0xd6 / 255.0, 0xe8 / 255.0, 0xff / 255.0, 1};
constexpr Rgba kWhite{1, 1, 1, 1};

Point Cubic(Point p0, Point p1, Point p2, Point p3, double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// The shield's outline on the 32 x 32 grid, as the Qt drawing's path:
// a point at the top, straight shoulders, two curves down to the tip.
std::vector<Point> ShieldOutline() {
  std::vector<Point> outline{{16, 1.5}, {29, 6}};
  constexpr int kSteps = 48;
  for (int i = 1; i <= kSteps; ++i) outline.push_back(Cubic({29, 6}, {29, 18}, {24, 26}, {16, 30.5}, double(i) / kSteps));
  for (int i = 1; i <= kSteps; ++i) outline.push_back(Cubic({16, 30.5}, {8, 26}, {3, 18}, {3, 6}, double(i) / kSteps));
  return outline;
}

double SegmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool Inside(const std::vector<Point>& polygon, Point p) {
  bool inside = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point a = polygon[i], b = polygon[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

double OutlineDistance(const std::vector<Point>& polygon, Point p) {
  double best = 1e9;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    best = std::min(best, SegmentDistance(p, polygon[j], polygon[i]));
  }
  return best;
}

// The colour at one point of the 32 x 32 grid, painted in the Qt drawing's
// order: the shield's fill and its 1.5 wide pen, then the lens's fill, its
// 2.6 wide white ring and the handle with round caps.
Rgba ColourAt(const std::vector<Point>& shield, Point p) {
  const double lens = std::hypot(p.x - 14, p.y - 13);
  if (lens <= 5.5 + 1.3 && lens >= 5.5 - 1.3) return kWhite;
  if (SegmentDistance(p, {18, 17.5}, {22.5, 22.5}) <= 1.3) return kWhite;
  if (lens < 5.5) return kLensFill;
  if (OutlineDistance(shield, p) <= 0.75) return kShieldPen;
  return Inside(shield, p) ? kShieldFill : Rgba{};
}

// One square image of the icon, rows top down, straight RGBA.
std::vector<Rgba> Draw(int size) {
  static const std::vector<Point> shield = ShieldOutline();
  const int grid = size >= 64 ? 4 : 8;
  const double scale = 32.0 / size;
  std::vector<Rgba> pixels(std::size_t(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Rgba sum;  // premultiplied while summing
      for (int sy = 0; sy < grid; ++sy) {
        for (int sx = 0; sx < grid; ++sx) {
          const Point p{(x + (sx + 0.5) / grid) * scale, (y + (sy + 0.5) / grid) * scale};
          const Rgba c = ColourAt(shield, p);
          sum.r += c.r * c.a;
          sum.g += c.g * c.a;
          sum.b += c.b * c.a;
          sum.a += c.a;
        }
      }
      Rgba& out = pixels[std::size_t(y) * size + x];
      const double n = grid * grid;
      out.a = sum.a / n;
      if (sum.a > 0) out = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / n};
    }
  }
  return pixels;
}

std::uint8_t Byte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Put32BigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutBitmapInfoHeader(std::vector<std::uint8_t>& out, int width, int height, int bits, std::uint32_t imageSize) {
  Put32(out, 40);
  Put32(out, width);
  Put32(out, height);
  Put16(out, 1);
  Put16(out, bits);
  Put32(out, 0);  // BI_RGB
  Put32(out, imageSize);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
}

// An icon entry as a device-independent bitmap: the header (height counts
// the colour and the mask), BGRA rows bottom up, then the 1-bit mask that
// older readers use, set where the image is fully clear.
std::vector<std::uint8_t> DibEntry(int size, const std::vector<Rgba>& pixels) {
  const int maskRow = ((size + 31) / 32) * 4;
  std::vector<std::uint8_t> out;
  PutBitmapInfoHeader(out, size, size * 2, 32, size * size * 4 + maskRow * size);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const Rgba& c = pixels[std::size_t(y) * size + x];
      out.insert(out.end(), {Byte(c.b), Byte(c.g), Byte(c.r), Byte(c.a)});
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(maskRow);
    for (int x = 0; x < size; ++x) {
      if (Byte(pixels[std::size_t(y) * size + x].a) == 0) row[x / 8] |= 0x80 >> (x % 8);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

void PngChunk(std::vector<std::uint8_t>& png, const char (&type)[5], const std::vector<std::uint8_t>& data) {
  Put32BigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Put32BigEndian(png, crc32(0, png.data() + start, static_cast<uInt>(png.size() - start)));
}

// An icon entry as PNG (8-bit RGBA, no filtering), empty when zlib fails.
std::vector<std::uint8_t> PngEntry(int size, const std::vector<Rgba>& pixels) {
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < size; ++y) {
    raw.push_back(0);
    for (int x = 0; x < size; ++x) {
      const Rgba& c = pixels[std::size_t(y) * size + x];
      raw.insert(raw.end(), {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)});
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return {};
  packed.resize(packedSize);

  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  Put32BigEndian(header, size);
  Put32BigEndian(header, size);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter choice, no interlace
  PngChunk(png, "IHDR", header);
  PngChunk(png, "IDAT", packed);
  PngChunk(png, "IEND", {});
  return png;
}

std::vector<std::uint8_t> IconFile() {
  constexpr std::array kSizes{256, 128, 64, 48, 32, 24, 16};
  std::vector<std::vector<std::uint8_t>> entries;
  for (const int size : kSizes) {
    const std::vector<Rgba> pixels = Draw(size);
    entries.push_back(size >= 256 ? PngEntry(size, pixels) : DibEntry(size, pixels));
    if (entries.back().empty()) return {};
  }
  std::vector<std::uint8_t> file;
  Put16(file, 0);
  Put16(file, 1);  // an icon
  Put16(file, kSizes.size());
  std::uint32_t offset = 6 + 16 * kSizes.size();
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    file.push_back(kSizes[i] & 0xFF);  // 256 is written as 0
    file.push_back(kSizes[i] & 0xFF);
    file.push_back(0);  // no palette
    file.push_back(0);
    Put16(file, 1);
    Put16(file, 32);
    Put32(file, entries[i].size());
    Put32(file, offset);
    offset += entries[i].size();
  }
  for (const auto& entry : entries) file.insert(file.end(), entry.begin(), entry.end());
  return file;
}

// A 24-bit bitmap for the installer's pages: a white ground (the side
// picture's fading to the shield's blue at the bottom) and the icon of
// `iconSize` at (left, top).
std::vector<std::uint8_t> PictureFile(int width, int height, int iconSize, int left, int top, bool fade) {
  const std::vector<Rgba> icon = Draw(iconSize);
  const int row = ((width * 3 + 3) / 4) * 4;
  std::vector<std::uint8_t> file{'B', 'M'};
  Put32(file, 14 + 40 + row * height);
  Put32(file, 0);
  Put32(file, 14 + 40);
  PutBitmapInfoHeader(file, width, height, 24, row * height);
  for (int y = height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> line(row);
    // White down to the middle, then a soft fade towards the shield's blue.
    const double blue = fade ? std::clamp((double(y) / height - 0.5) / 0.5, 0.0, 1.0) * 0.35 : 0;
    for (int x = 0; x < width; ++x) {
      Rgba c{1 + (kShieldFill.r - 1) * blue, 1 + (kShieldFill.g - 1) * blue, 1 + (kShieldFill.b - 1) * blue, 1};
      const int ix = x - left, iy = y - top;
      if (ix >= 0 && iy >= 0 && ix < iconSize && iy < iconSize) {
        const Rgba& s = icon[std::size_t(iy) * iconSize + ix];
        c = {s.r * s.a + c.r * (1 - s.a), s.g * s.a + c.g * (1 - s.a), s.b * s.a + c.b * (1 - s.a), 1};
      }
      line[x * 3] = Byte(c.b);
      line[x * 3 + 1] = Byte(c.g);
      line[x * 3 + 2] = Byte(c.r);
    }
    file.insert(file.end(), line.begin(), line.end());
  }
  return file;
}

bool Write(const char* path, const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return false;
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: make_icon ICO [WIZARD_BMP HEADER_BMP]\n");
    return 2;
  }
  bool ok = Write(argv[1], IconFile());
  if (argc == 4) {
    ok = ok && Write(argv[2], PictureFile(164, 314, 128, 18, 60, true));
    ok = ok && Write(argv[3], PictureFile(150, 57, 48, 96, 4, false));
  }
  if (!ok) std::fprintf(stderr, "make_icon: cannot write the pictures\n");
  return ok ? 0 : 1;
}
