#pragma once

#include <cstdint>

// Where the rules find their fields: offsets from the 'PE\0\0' signature (N)
// and within a 40-byte section header.
namespace drevlin::pe {

inline constexpr std::uint16_t kMzSignature = 0x5A4D;        // "MZ"
inline constexpr std::uint32_t kPeSignature = 0x00004550;    // "PE\0\0"
inline constexpr std::uint16_t kMagicPe32Plus = 0x20B;
inline constexpr std::uint16_t kSubsystemNative = 1;
inline constexpr std::uint64_t kNtOffsetField = 0x3C;       // e_lfanew, in the MZ header

inline constexpr std::uint64_t kSignature = 0x00;
inline constexpr std::uint64_t kNumberOfSections = 0x06;
inline constexpr std::uint64_t kMagic = 0x18;
inline constexpr std::uint64_t kBaseOfCode = 0x2C;
inline constexpr std::uint64_t kBaseOfData = 0x30;
inline constexpr std::uint64_t kImageBase = 0x34;
inline constexpr std::uint64_t kFileAlignment = 0x3C;
inline constexpr std::uint64_t kCheckSum = 0x58;
inline constexpr std::uint64_t kSubsystem = 0x5C;
inline constexpr std::uint64_t kNumberOfRvaAndSizes = 0x74;
inline constexpr std::uint64_t kDataDirectories = 0x78;      // 8 bytes each; the section table follows
inline constexpr std::uint64_t kImportSize = 0x84;           // directory 1
inline constexpr std::uint64_t kResourceRva = 0x88;          // directory 2
inline constexpr std::uint64_t kRelocRva = 0xA0;             // directory 5
inline constexpr std::uint64_t kRelocSize = 0xA4;
inline constexpr std::uint64_t kTlsRva = 0xC0;               // directory 9
inline constexpr std::uint64_t kBoundImportSize = 0xD4;      // directory 11
inline constexpr std::uint64_t kIatSize = 0xDC;              // directory 12

inline constexpr std::uint64_t kSectionHeaderSize = 40;
inline constexpr std::uint64_t kSectionNameSize = 8;
inline constexpr std::uint64_t kSectionVirtualSize = 0x08;
inline constexpr std::uint64_t kSectionVirtualAddress = 0x0C;
inline constexpr std::uint64_t kSectionSizeOfRawData = 0x10;
inline constexpr std::uint64_t kSectionPointerToRawData = 0x14;
inline constexpr std::uint64_t kSectionCharacteristics = 0x24;

// Within the .rsrc raw data, for the embedded-image test (S10).
inline constexpr std::uint64_t kEmbeddedMz = 0x60;
inline constexpr std::uint64_t kEmbeddedNtOffset = 0x9C;

}  // namespace drevlin::pe
