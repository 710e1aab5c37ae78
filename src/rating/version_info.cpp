/*
 * Finds the version resource of a PE image and reads the company name from it. FindVersionBlock
 * walks the resource directories from type to name to language, mapping RVAs to file offsets on
 * the way, and yields the raw block. QueryCompanyName then searches that block twice through
 * QueryVersionValue: first for the translation pair, then for the string table named after it.
 * Malformed or absent data ends a search with nullopt.
 */
#include "rating/version_info.h"

#include <algorithm>
#include <array>

#include "platform/utf8.h"
#include "rating/pe_fields.h"

namespace drevlin {
namespace {

// In a directory entry's second field this bit marks a subdirectory; in its first field it marks a
// named entry.
constexpr std::uint32_t kHighBit = 0x80000000u;
constexpr std::uint32_t kVersionType = 16;
constexpr std::uint32_t kVersionName = 1;
constexpr std::uint64_t kDirectoryHeaderSize = 16;
constexpr std::uint64_t kDirectoryEntrySize = 8;
constexpr std::uint64_t kDataEntrySize = 16;

// Maps an RVA to a file offset through the first section that holds it.
std::optional<std::uint64_t> RvaToOffset(const ImageReader& image, const ImageLayout& layout, std::uint64_t rva) {
  for (std::uint64_t i = 0; i < layout.sectionCount; ++i) {
    const std::uint64_t h = layout.SectionHeader(i);
    const std::uint64_t va = image.Read32(h + pe::kSectionVirtualAddress);
    // Taking the larger size keeps raw data reachable when VirtualSize is smaller or 0. With
    // address 0x1000, sizes 0x200 and 0x400 and raw pointer 0x600, RVA 0x1300 still maps to 0x900.
    // The 64-bit sums cannot wrap. The result may lie past the file's end, so callers check it
    // with Contains.
    const std::uint64_t span =
        std::max(image.Read32(h + pe::kSectionVirtualSize), image.Read32(h + pe::kSectionSizeOfRawData));
    if (va <= rva && rva < va + span) return image.Read32(h + pe::kSectionPointerToRawData) + (rva - va);
  }
  return std::nullopt;
}

struct Directory {
  std::uint64_t entries;  // file offset of the first entry
  std::uint32_t count;    // named plus ID entries
};

std::optional<Directory> OpenDirectory(const ImageReader& image, const ImageLayout& layout, std::uint64_t rva,
                                       std::uint64_t fileSize) {
  const auto at = RvaToOffset(image, layout, rva);
  if (!at || !image.Contains(*at, kDirectoryHeaderSize, fileSize)) return std::nullopt;
  // Added in 32 bits, as two 16-bit counts can exceed 65,535 together.
  const std::uint32_t count = std::uint32_t{image.Read16(*at + 12)} + image.Read16(*at + 14);
  const std::uint64_t entries = *at + kDirectoryHeaderSize;
  // Checks the whole entry array once, so later reads of entries below count need no check of
  // their own.
  if (!image.Contains(entries, kDirectoryEntrySize * count, fileSize)) return std::nullopt;
  return Directory{entries, count};
}

// The OffsetToData of the entry with integer ID `id`, if any.
std::optional<std::uint32_t> EntryById(const ImageReader& image, const Directory& dir, std::uint32_t id) {
  for (std::uint32_t i = 0; i < dir.count; ++i) {
    const std::uint64_t e = dir.entries + kDirectoryEntrySize * i;
    if (image.Read32(e) == id) return image.Read32(e + 4);  // a named entry has the high bit set
  }
  return std::nullopt;
}

// Takes an optional so that an EntryById result can be passed straight in. Offsets count from the
// resource root, not from the parent directory.
std::optional<Directory> Subdirectory(const ImageReader& image, const ImageLayout& layout, std::uint64_t rootRva,
                                      std::optional<std::uint32_t> offsetToData, std::uint64_t fileSize) {
  if (!offsetToData || (*offsetToData & kHighBit) == 0) return std::nullopt;
  return OpenDirectory(image, layout, rootRva + (*offsetToData & ~kHighBit), fileSize);
}

// ---- the version tree ----

constexpr std::size_t kNodeHeaderSize = 6;  // wLength, wValueLength, wType

constexpr std::size_t Align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

// Offsets count from the start of the block. The value stays within end, but childrenStart is
// rounded up and can pass end by up to 3, so loops must compare with "<".
struct Node {
  std::size_t keyStart;
  std::size_t keyUnits;
  std::size_t valueStart;
  std::size_t valueBytes;
  std::size_t childrenStart;
  std::size_t end;
};

// The node at `at`, which must lie inside [at, limit) with its key
// terminated inside it; nothing when it is malformed.
std::optional<Node> ParseNode(const ImageReader& block, std::size_t at, std::size_t limit) {
  // The first test keeps the unsigned subtraction from wrapping.
  if (at > limit || limit - at < kNodeHeaderSize) return std::nullopt;
  const std::size_t length = block.Read16(at);
  // The minimum length also guarantees that a walk over siblings moves forward.
  if (length < kNodeHeaderSize || length > limit - at) return std::nullopt;
  const std::size_t end = at + length;
  const std::size_t keyStart = at + kNodeHeaderSize;
  std::size_t k = keyStart;
  while (k + 2 <= end && block.Read16(k) != 0) k += 2;
  if (k + 2 > end) return std::nullopt;  // the key has no terminator inside the node

  const std::uint16_t valueLength = block.Read16(at + 2);
  const std::uint16_t type = block.Read16(at + 4);
  Node node{};
  node.keyStart = keyStart;
  node.keyUnits = (k - keyStart) / 2;
  // For a root node keyed "VS_VERSION_INFO", the terminator is at 36 and the value starts at
  // Align4(38) = 40. The cap covers a node that ends before its padding.
  node.valueStart = std::min(Align4(k + 2), end);
  // Any type but 0 (binary) counts its value in UTF-16 units, as the
  // system's own reader does; counting bytes would read the children of a
  // type-2 node at the wrong place.
  node.valueBytes = std::min<std::size_t>(type != 0 ? 2u * valueLength : valueLength, end - node.valueStart);
  node.childrenStart = Align4(node.valueStart + node.valueBytes);
  node.end = end;
  return node;
}

// Ignores ASCII case, which lets the lowercase table name built by QueryCompanyName match
// "040904B0".
bool KeyEquals(const ImageReader& block, const Node& node, std::string_view wanted) {
  if (node.keyUnits != wanted.size()) return false;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    std::uint16_t unit = block.Read16(node.keyStart + 2 * i);
    if (unit >= 'A' && unit <= 'Z') unit = static_cast<std::uint16_t>(unit - 'A' + 'a');
    char want = wanted[i];
    if (want >= 'A' && want <= 'Z') want = static_cast<char>(want - 'A' + 'a');
    if (unit != static_cast<std::uint8_t>(want)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::span<const std::uint8_t>> FindVersionBlock(const ImageReader& image, const ImageLayout& layout,
                                                              std::uint64_t fileSize) {
  // Read whatever NumberOfRvaAndSizes says, as the header rules do.
  const std::uint64_t rootRva = image.Read32(layout.Field(pe::kResourceRva));
  if (rootRva == 0) return std::nullopt;

  const auto types = OpenDirectory(image, layout, rootRva, fileSize);
  if (!types) return std::nullopt;
  const auto names = Subdirectory(image, layout, rootRva, EntryById(image, *types, kVersionType), fileSize);
  if (!names) return std::nullopt;
  const auto languages = Subdirectory(image, layout, rootRva, EntryById(image, *names, kVersionName), fileSize);
  // The first language is taken, whichever it is, so there must be one to read.
  if (!languages || languages->count == 0) return std::nullopt;

  const std::uint32_t first = image.Read32(languages->entries + 4);
  if ((first & kHighBit) != 0) return std::nullopt;  // must be data, not another directory
  const auto entry = RvaToOffset(image, layout, rootRva + first);
  if (!entry || !image.Contains(*entry, kDataEntrySize, fileSize)) return std::nullopt;

  // Unlike the directory offsets, this field is an RVA of the image itself and gets no rootRva
  // added.
  const auto data = RvaToOffset(image, layout, image.Read32(*entry));
  const std::uint32_t size = image.Read32(*entry + 4);
  if (!data || size == 0 || !image.Contains(*data, size, fileSize)) return std::nullopt;
  return image.Range(*data, size);
}

// Goes down one level per key, starting at the root, whose own key is not compared.
std::optional<VersionValue> QueryVersionValue(std::span<const std::uint8_t> bytes,
                                              std::span<const std::string_view> keys) {
  const ImageReader block(bytes);
  auto node = ParseNode(block, 0, bytes.size());
  if (!node) return std::nullopt;
  for (std::string_view key : keys) {
    std::optional<Node> found;
    for (std::size_t at = node->childrenStart; at < node->end && !found; ) {
      const auto child = ParseNode(block, at, node->end);
      // A malformed sibling ends the query, since its length is needed to find the next one.
      if (!child) return std::nullopt;
      if (KeyEquals(block, *child, key)) found = child;
      at = Align4(child->end);
    }
    if (!found) return std::nullopt;
    node = found;
  }
  return VersionValue{bytes.subspan(node->valueStart, node->valueBytes),
                      bytes.subspan(node->valueStart, node->end - node->valueStart)};
}

std::optional<std::string> QueryCompanyName(std::span<const std::uint8_t> block) {
  static constexpr std::array<std::string_view, 2> kTranslation = {"VarFileInfo", "Translation"};
  const auto translation = QueryVersionValue(block, kTranslation);
  // The pair takes four bytes: language, then code page. Further pairs are ignored.
  if (!translation || translation->value.size() < 4) return std::nullopt;
  const ImageReader pair(translation->value);

  static constexpr char kHex[] = "0123456789abcdef";
  char table[8];
  // Language 0x0409 and code page 0x04B0 give 0x040904B0, hence the table name "040904b0".
  const std::uint32_t key = std::uint32_t{pair.Read16(0)} << 16 | pair.Read16(2);
  for (int i = 0; i < 8; ++i) table[i] = kHex[key >> (28 - 4 * i) & 0xF];

  const std::array<std::string_view, 3> keys = {"StringFileInfo", std::string_view(table, 8), "CompanyName"};
  const auto company = QueryVersionValue(block, keys);
  if (!company) return std::nullopt;
  // Reads up to a zero unit or the node's end, so a declared value length that is too short does
  // not cut the name.
  return Utf16leToUtf8(company->toNodeEnd);
}

std::string Utf16leToUtf8(std::span<const std::uint8_t> bytes) {
  const ImageReader in(bytes);
  std::string out;
  for (std::size_t i = 0; i + 2 <= bytes.size(); i += 2) {
    const std::uint32_t unit = in.Read16(i);
    if (unit == 0) break;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 4 <= bytes.size()) {
      const std::uint32_t low = in.Read16(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    // An unpaired surrogate becomes U+FFFD, and the unit after it is decoded on its own.
    AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
  }
  return out;
}

}  // namespace drevlin
