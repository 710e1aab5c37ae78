/*
 * Assembles PE images and version blocks as little-endian byte vectors. The setters record fields,
 * sections and patches; Build() lays them into a zero-filled buffer and changes no member, so it
 * can be called again after further setters. It writes the headers, the resource tree, the data
 * directories, the section table and last the patches, and that order decides which bytes win
 * where areas overlap. Version blocks come from a tree of nodes that serialises itself
 * recursively, and Build() copies in the finished bytes.
 */
#include "support/pe_image_builder.h"

#include <algorithm>
#include <cstdio>

namespace drevlin::testing {
namespace {

// Checks each byte by itself, so a value across the end is cut, not skipped: in a file of 4,096
// bytes, Store32 at 4,094 keeps its two low bytes.
void Store(std::vector<std::uint8_t>& out, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (offset + i < out.size()) out[offset + i] = bytes[i];
  }
}

void Store16(std::vector<std::uint8_t>& out, std::uint64_t offset, std::uint16_t v) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  Store(out, offset, b);
}

void Store32(std::vector<std::uint8_t>& out, std::uint64_t offset, std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  Store(out, offset, b);
}

void Append16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PadTo4(std::vector<std::uint8_t>& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text) {
  std::vector<std::uint8_t> out;
  for (char16_t c : text) Append16(out, static_cast<std::uint16_t>(c));
  return out;
}

}  // namespace

VersionNode VersionNode::Text(std::u16string key, std::u16string text) {
  VersionNode node;
  node.key = std::move(key);
  node.type = 1;
  node.value = Utf16Bytes(text);
  // The terminator is part of the value and is counted in its length: "AB" gives 6 bytes, or 3
  // units.
  node.value.push_back(0);
  node.value.push_back(0);
  return node;
}

VersionNode VersionNode::Binary(std::u16string key, std::vector<std::uint8_t> value) {
  VersionNode node;
  node.key = std::move(key);
  node.value = std::move(value);
  return node;
}

// The first six bytes are reserved for the three header words, which are filled in last because
// the total length is known only after the children. For Text(u"CompanyName", u"AB"): 6 + 22 for
// the key + 2 for its NUL = 30, padded to 32, plus 6 of value gives length 38 and value length 3.
std::vector<std::uint8_t> VersionNode::Serialize() const {
  // Alignment is relative to the node's own start; every node starts on a
  // 32-bit boundary of the block, so that is the same thing.
  std::vector<std::uint8_t> out(6, 0);
  for (char16_t c : key) Append16(out, static_cast<std::uint16_t>(c));
  Append16(out, 0);
  PadTo4(out);
  out.insert(out.end(), value.begin(), value.end());
  for (const VersionNode& child : children) {
    // Padding goes before a child and belongs to the parent, so a node's own length never counts
    // padding after its last byte.
    PadTo4(out);
    const std::vector<std::uint8_t> bytes = child.Serialize();
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  const auto valueLength = static_cast<std::uint16_t>(type != 0 ? value.size() / 2 : value.size());
  // The length field has 16 bits, so a node with all its children must stay below 65,536 bytes.
  Store16(out, 0, static_cast<std::uint16_t>(out.size()));
  Store16(out, 2, valueLength);
  Store16(out, 4, type);
  return out;
}

std::vector<std::uint8_t> MakeVersionBlock(std::uint16_t language, std::uint16_t codePage,
                                           std::optional<std::u16string> company,
                                           std::optional<std::u16string> tableKey) {
  VersionNode root = VersionNode::Binary(u"VS_VERSION_INFO", std::vector<std::uint8_t>(52, 0));
  // VS_FIXEDFILEINFO's signature, so the block looks like the real thing.
  root.value[0] = 0xBD;
  root.value[1] = 0x04;
  root.value[2] = 0xEF;
  root.value[3] = 0xFE;

  if (!tableKey) {
    char key[9];
    // Language 0x0409 and code page 0x04B0 give "040904b0"; the ninth char holds the NUL, which is
    // left out of the key.
    std::snprintf(key, sizeof key, "%04x%04x", language, codePage);
    tableKey.emplace(key, key + 8);
  }
  VersionNode table;
  table.key = *tableKey;
  table.type = 1;
  table.children.push_back(VersionNode::Text(u"FileDescription", u"Test image"));
  if (company) table.children.push_back(VersionNode::Text(u"CompanyName", *company));
  VersionNode strings;
  strings.key = u"StringFileInfo";
  strings.type = 1;
  // Nodes hold their children by value, so a table must be complete before it is moved into its
  // parent.
  strings.children.push_back(std::move(table));
  root.children.push_back(std::move(strings));

  VersionNode vars;
  vars.key = u"VarFileInfo";
  vars.type = 1;
  // Binary leaves the type 0, so the value length is 4 bytes; 0x0409 and 0x04B0 are stored as 09
  // 04 B0 04.
  vars.children.push_back(VersionNode::Binary(
      u"Translation", {static_cast<std::uint8_t>(language), static_cast<std::uint8_t>(language >> 8),
                       static_cast<std::uint8_t>(codePage), static_cast<std::uint8_t>(codePage >> 8)}));
  root.children.push_back(std::move(vars));
  return root.Serialize();
}

PeImageBuilder::PeImageBuilder() {}

PeImageBuilder PeImageBuilder::Typical() {
  PeImageBuilder b;
  b.FileAlignment(0x1000).BaseOfCode(0x1000).BaseOfData(0x2000).DataDirectory(1, 0x2000, 0x50);
  // The values follow SectionHeader's order, with the virtual address before the virtual size,
  // unlike the order in the file. The raw ranges adjoin from 0x400 on, and .rsrc ends at 0x1000,
  // exactly the default file size.
  b.AddSection({".text", 0x1000, 0x200, 0x200, 0x400, 0x60000020});
  b.AddSection({".rdata", 0x2000, 0x200, 0x200, 0x600, 0x40000040});
  b.AddSection({".data", 0x3000, 0x200, 0x200, 0x800, 0x40000040});
  b.AddSection({".rsrc", 0x4000, 0x600, 0x600, 0xA00, 0x40000040});
  return b;
}

PeImageBuilder PeImageBuilder::Dropper() {
  PeImageBuilder b = Typical();
  // File offset 0xA60 lies between the end of the resource tree (0xA58) and the version block
  // (0xC00), so adding a version resource does not disturb it.
  b.Put16(0xA00 + 0x60, 0x5A4D);
  return b;
}

PeImageBuilder& PeImageBuilder::NtOffset(std::uint32_t v) { ntOffset_ = v; return *this; }
PeImageBuilder& PeImageBuilder::Magic(std::uint16_t v) { magic_ = v; return *this; }
PeImageBuilder& PeImageBuilder::NumberOfSections(std::uint16_t v) { numberOfSections_ = v; return *this; }
PeImageBuilder& PeImageBuilder::BaseOfCode(std::uint32_t v) { baseOfCode_ = v; return *this; }
PeImageBuilder& PeImageBuilder::BaseOfData(std::uint32_t v) { baseOfData_ = v; return *this; }
PeImageBuilder& PeImageBuilder::ImageBase(std::uint32_t v) { imageBase_ = v; return *this; }
PeImageBuilder& PeImageBuilder::FileAlignment(std::uint32_t v) { fileAlignment_ = v; return *this; }
PeImageBuilder& PeImageBuilder::CheckSum(std::uint32_t v) { checkSum_ = v; return *this; }
PeImageBuilder& PeImageBuilder::Subsystem(std::uint16_t v) { subsystem_ = v; return *this; }
PeImageBuilder& PeImageBuilder::NumberOfRvaAndSizes(std::uint32_t v) { numberOfRvaAndSizes_ = v; return *this; }

PeImageBuilder& PeImageBuilder::DataDirectory(int index, std::uint32_t virtualAddress, std::uint32_t size) {
  // Any other index is ignored without notice.
  if (index >= 0 && index < 16) {
    directories_[index][0] = virtualAddress;
    directories_[index][1] = size;
  }
  return *this;
}

PeImageBuilder& PeImageBuilder::AddSection(SectionHeader section) {
  sections_.push_back(std::move(section));
  return *this;
}

PeImageBuilder& PeImageBuilder::ClearSections() {
  sections_.clear();
  return *this;
}

PeImageBuilder& PeImageBuilder::VersionResource(std::vector<std::uint8_t> block) {
  versionBlock_ = std::move(block);
  return *this;
}

PeImageBuilder& PeImageBuilder::VersionInfo(std::uint16_t language, std::uint16_t codePage,
                                            std::optional<std::u16string> company) {
  return VersionResource(MakeVersionBlock(language, codePage, std::move(company)));
}

PeImageBuilder& PeImageBuilder::FileSize(std::size_t size) {
  fileSize_ = size;
  return *this;
}

PeImageBuilder& PeImageBuilder::PutBytes(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  // Copies the bytes, so the caller's span may die after the call, as the local arrays in Put16
  // and Put32 do.
  patches_.push_back({offset, {bytes.begin(), bytes.end()}});
  return *this;
}

PeImageBuilder& PeImageBuilder::Put16(std::uint64_t offset, std::uint16_t value) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  return PutBytes(offset, b);
}

PeImageBuilder& PeImageBuilder::Put32(std::uint64_t offset, std::uint32_t value) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                             static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  return PutBytes(offset, b);
}

std::uint32_t PeImageBuilder::ResourceRawOffset() const {
  for (const SectionHeader& s : sections_) {
    if (s.name == ".rsrc") return s.pointerToRawData;
  }
  return 0;
}

std::vector<std::uint8_t> PeImageBuilder::Build() const {
  std::vector<std::uint8_t> out(fileSize_, 0);
  Store16(out, 0, 0x5A4D);

  // Widened to 64 bits so that adding field offsets to a huge e_lfanew cannot wrap round to the
  // start of the file; Store drops such writes.
  const std::uint64_t n = ntOffset_;
  Store32(out, n, 0x00004550);
  Store16(out, n + 0x04, 0x14C);
  // An override changes this field alone: the table below still gets one header for each section
  // added.
  Store16(out, n + 0x06, numberOfSections_.value_or(static_cast<std::uint16_t>(sections_.size())));
  // 0x60 bytes of fixed fields plus 8 for each directory: 16 give 0xE0, 2 give 0x70. Above 16 this
  // stays 0xE0, while SectionTableOffset goes on growing with the count.
  Store16(out, n + 0x14, static_cast<std::uint16_t>(0x60 + 8 * std::min<std::uint32_t>(numberOfRvaAndSizes_, 16)));
  Store16(out, n + 0x16, 0x0102);  // executable, 32-bit machine
  Store16(out, n + 0x18, magic_);
  Store32(out, n + 0x2C, baseOfCode_);
  Store32(out, n + 0x30, baseOfData_);
  Store32(out, n + 0x34, imageBase_);
  Store32(out, n + 0x38, 0x1000);  // SectionAlignment
  Store32(out, n + 0x3C, fileAlignment_);
  Store32(out, n + 0x58, checkSum_);
  Store16(out, n + 0x5C, subsystem_);
  Store32(out, n + 0x74, numberOfRvaAndSizes_);

  std::uint32_t resourceDirectoryRva = directories_[2][0];
  const SectionHeader* rsrc = nullptr;
  for (const SectionHeader& s : sections_) {
    if (s.name == ".rsrc") {
      rsrc = &s;
      break;
    }
  }
  // Without a ".rsrc" section the block is not written, and directory 2 keeps what DataDirectory
  // set.
  if (versionBlock_ && rsrc) {
    const std::uint64_t base = rsrc->pointerToRawData;
    const std::uint32_t rva = rsrc->virtualAddress;
    resourceDirectoryRva = rva;
    // Three directories of one entry each: type 16, name 1, first language.
    Store16(out, base + kResourceRoot + 14, 1);
    Store32(out, base + kResourceTypeEntry, 16);
    // The high bit marks a subdirectory, and the rest is its offset from the start of the tree,
    // here 0x80000018. The last level leaves the bit clear, as it leads to a data entry.
    Store32(out, base + kResourceTypeEntry + 4, 0x80000000u | kResourceNameDir);
    Store16(out, base + kResourceNameDir + 14, 1);
    Store32(out, base + kResourceNameEntry, 1);
    Store32(out, base + kResourceNameEntry + 4, 0x80000000u | kResourceLangDir);
    Store16(out, base + kResourceLangDir + 14, 1);
    Store32(out, base + kResourceLangEntry, 0x0409);
    Store32(out, base + kResourceLangEntry + 4, kResourceDataEntry);
    // Unlike the offsets in the tree, this is an address in the loaded image: 0x4200 for a section
    // at 0x4000.
    Store32(out, base + kResourceDataEntry, rva + kResourceBlock);
    Store32(out, base + kResourceDataEntry + 4, static_cast<std::uint32_t>(versionBlock_->size()));
    // In Typical() the block starts at 0xC00, which leaves room for 1,024 bytes; more needs a
    // larger FileSize, though the size stored above is always the full one.
    Store(out, base + kResourceBlock, *versionBlock_);
  }

  // Only the directories the count declares: the section table follows them.
  for (std::uint32_t i = 0; i < std::min<std::uint32_t>(numberOfRvaAndSizes_, 16); ++i) {
    const std::uint32_t va = i == 2 ? resourceDirectoryRva : directories_[i][0];
    // A size set through DataDirectory wins over the default 0x100, whereas a set address gives
    // way to the section's own.
    const std::uint32_t size = i == 2 && versionBlock_ && rsrc && directories_[2][1] == 0
                                   ? 0x100 : directories_[i][1];
    Store32(out, n + 0x78 + 8ull * i, va);
    Store32(out, n + 0x7C + 8ull * i, size);
  }

  // With the defaults this is 0x80 + 0x78 + 128 = 0x178; four headers of 40 bytes then end at
  // 0x218, before the raw data at 0x400.
  std::uint64_t header = SectionTableOffset();
  for (const SectionHeader& s : sections_) {
    // Zeroed for each section, so that a short name is padded with NULs; a longer one is cut to 8
    // bytes.
    std::uint8_t name[8] = {};
    std::copy_n(s.name.begin(), std::min<std::size_t>(s.name.size(), 8), name);
    Store(out, header, name);
    Store32(out, header + 0x08, s.virtualSize);
    Store32(out, header + 0x0C, s.virtualAddress);
    Store32(out, header + 0x10, s.sizeOfRawData);
    Store32(out, header + 0x14, s.pointerToRawData);
    Store32(out, header + 0x24, s.characteristics);
    header += 40;
  }

  // After the headers: with e_lfanew of 16 or less the headers overlap the
  // MZ header, and e_lfanew wins over whatever field shares its bytes.
  Store32(out, 0x3C, ntOffset_);
  // With e_lfanew 0 the PE signature has overwritten the "MZ" stored at the start.
  Store16(out, 0, 0x5A4D);

  // Patches apply in the order they were added, so the later of two that overlap wins.
  for (const Patch& p : patches_) Store(out, p.offset, p.bytes);
  return out;
}

}  // namespace drevlin::testing
