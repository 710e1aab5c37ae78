#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace drevlin::testing {

// One section header as the builder writes it.
struct SectionHeader {
  std::string name;  // up to 8 bytes; a name of 8 bytes has no terminator
  std::uint32_t virtualAddress = 0;
  std::uint32_t virtualSize = 0;
  std::uint32_t sizeOfRawData = 0;
  std::uint32_t pointerToRawData = 0;
  std::uint32_t characteristics = 0x40000040;  // initialized data, readable
};

// A node of a version-information tree (wLength, wValueLength, wType, key,
// value, children), serialised with the 32-bit alignment the reader expects.
struct VersionNode {
  std::u16string key;
  std::vector<std::uint8_t> value;  // raw value bytes
  std::uint16_t type = 0;           // 0: binary; any other: wValueLength counts UTF-16 units
  std::vector<VersionNode> children;

  static VersionNode Text(std::u16string key, std::u16string text);  // text plus its NUL
  static VersionNode Binary(std::u16string key, std::vector<std::uint8_t> value);
  std::vector<std::uint8_t> Serialize() const;
};

// A typical version block: "\VarFileInfo\Translation" = (language, codePage)
// and a string table keyed `tableKey` (default: the translation's own
// "%04x%04x") holding CompanyName = `company` when given.
std::vector<std::uint8_t> MakeVersionBlock(std::uint16_t language, std::uint16_t codePage,
                                           std::optional<std::u16string> company,
                                           std::optional<std::u16string> tableKey = std::nullopt);

// Builds 32-bit PE images in memory, field by field, for the rating tests and
// for any test that needs a file listed at a known percentage.
//
// Layout of what Build() writes (all little-endian):
//   0x00 "MZ", 0x3C e_lfanew (= N, default 0x80)
//   N "PE\0\0", N+0x04 Machine 0x14C, N+0x06 NumberOfSections (the number of
//   sections added unless overridden), N+0x14 SizeOfOptionalHeader, N+0x18
//   the optional header fields, N+0x78 the data directories; the section
//   table at N + 0x78 + 8 * NumberOfRvaAndSizes (where the rating looks).
//   A version resource (VersionResource) is placed at the start of the raw
//   data of the first section named ".rsrc" (the tree below kResourceBlock,
//   the block at kResourceBlock), and data directory 2 points at it.
//   Raw bytes (Put*) are written last, so they override anything.
// The file is zero-filled up to FileSize (default 4,096); bytes placed past it
// are dropped.
class PeImageBuilder {
 public:
  // Offsets within the .rsrc raw data of the resource tree the builder writes.
  static constexpr std::uint32_t kResourceRoot = 0;         // type directory
  static constexpr std::uint32_t kResourceTypeEntry = 16;   // ID 16 -> name dir
  static constexpr std::uint32_t kResourceNameDir = 24;
  static constexpr std::uint32_t kResourceNameEntry = 40;   // ID 1 -> language dir
  static constexpr std::uint32_t kResourceLangDir = 48;
  static constexpr std::uint32_t kResourceLangEntry = 64;   // first language -> data entry
  static constexpr std::uint32_t kResourceDataEntry = 72;   // RVA, Size, CodePage, 0
  static constexpr std::uint32_t kResourceBlock = 0x200;    // the version block

  // A minimal valid 32-bit image with no sections: e_lfanew 0x80, Magic
  // 0x10B, 16 data directories, Subsystem 2, ImageBase 0x400000,
  // FileAlignment 0x200, BaseOfCode 0x1000, BaseOfData 0x2000, size 4,096.
  PeImageBuilder();

  // The typical image that is listed at exactly 5 % (13 points, " 低") when
  // named "*.exe" with normal attributes and no version resource:
  //   .text  VA 0x1000 raw 0x400 (BaseOfCode), .rdata VA 0x2000 raw 0x600
  //   (BaseOfData), .data VA 0x3000 raw 0x800, .rsrc VA 0x4000 raw 0xA00
  //   size 0x600; none writable; CheckSum 0; FileAlignment 0x1000; import
  //   Size 0x50; file size 4,096.
  //   Points: CheckSum 0 (5) + BaseOfData not at .data (3) + FileAlignment (2)
  //   + no version information (3) = 13; divisor 45; 13*100/225 = 5 %.
  // Adding VersionResource(...) makes it 10/6 = 1 point: 0 %, not listed.
  static PeImageBuilder Typical();
  // The same image under the name the tests give it.
  static PeImageBuilder Listed13Points() { return Typical(); }

  // A typical image whose .rsrc carries an embedded "MZ" at raw + 0x60:
  // 63 points before the closing rules; listed at 28 % (" 中") with no
  // version resource.
  static PeImageBuilder Dropper();

  PeImageBuilder& NtOffset(std::uint32_t eLfanew);
  PeImageBuilder& Magic(std::uint16_t magic);
  PeImageBuilder& NumberOfSections(std::uint16_t count);  // overrides the derived count
  PeImageBuilder& BaseOfCode(std::uint32_t value);
  PeImageBuilder& BaseOfData(std::uint32_t value);
  PeImageBuilder& ImageBase(std::uint32_t value);
  PeImageBuilder& FileAlignment(std::uint32_t value);
  PeImageBuilder& CheckSum(std::uint32_t value);
  PeImageBuilder& Subsystem(std::uint16_t value);
  PeImageBuilder& NumberOfRvaAndSizes(std::uint32_t value);
  // Data directory `index` (0..15). Only the first NumberOfRvaAndSizes are
  // written, since the section table follows them; a count above 16 moves the
  // table and leaves the extra directories zero.
  PeImageBuilder& DataDirectory(int index, std::uint32_t virtualAddress, std::uint32_t size);

  PeImageBuilder& AddSection(SectionHeader section);
  PeImageBuilder& ClearSections();
  // The section added as number `index`, to adjust it in place.
  SectionHeader& Section(std::size_t index) { return sections_.at(index); }

  // Puts a version resource holding `block` into the first ".rsrc" section.
  PeImageBuilder& VersionResource(std::vector<std::uint8_t> block);
  // Shorthand: MakeVersionBlock(language, codePage, company).
  PeImageBuilder& VersionInfo(std::uint16_t language, std::uint16_t codePage,
                              std::optional<std::u16string> company);

  PeImageBuilder& FileSize(std::size_t size);
  PeImageBuilder& PutBytes(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  PeImageBuilder& Put16(std::uint64_t offset, std::uint16_t value);
  PeImageBuilder& Put32(std::uint64_t offset, std::uint32_t value);

  std::uint32_t ntOffset() const { return ntOffset_; }
  // Where the section table starts in the file.
  std::uint64_t SectionTableOffset() const { return ntOffset_ + 0x78ull + 8ull * numberOfRvaAndSizes_; }
  // The raw offset of the first ".rsrc" section, or 0 when there is none.
  std::uint32_t ResourceRawOffset() const;

  std::vector<std::uint8_t> Build() const;

 private:
  struct Patch {
    std::uint64_t offset;
    std::vector<std::uint8_t> bytes;
  };

  std::uint32_t ntOffset_ = 0x80;
  std::uint16_t magic_ = 0x10B;
  std::optional<std::uint16_t> numberOfSections_;
  std::uint32_t baseOfCode_ = 0x1000;
  std::uint32_t baseOfData_ = 0x2000;
  std::uint32_t imageBase_ = 0x400000;
  std::uint32_t fileAlignment_ = 0x200;
  std::uint32_t checkSum_ = 0;
  std::uint16_t subsystem_ = 2;
  std::uint32_t numberOfRvaAndSizes_ = 16;
  std::uint32_t directories_[16][2] = {};
  std::vector<SectionHeader> sections_;
  std::optional<std::vector<std::uint8_t>> versionBlock_;
  std::size_t fileSize_ = 4096;
  std::vector<Patch> patches_;
};

}  // namespace drevlin::testing
