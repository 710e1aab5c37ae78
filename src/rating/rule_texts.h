#pragma once

#include <array>
#include <string_view>

// The texts the rules search. The searches are plain, case-sensitive
// substring searches, so a fragment of an entry ("xe", "A") counts as a
// match; that is how the lists behave and the points depend on it.
namespace drevlin::rule_texts {

// H19: extensions that are known.
inline constexpr std::string_view kKnownExtensions =
    "exe/EXE/dll/DLL/sys/SYS/drv/DRV/com/COM/ime/olb/acm/tlb/ocx/OCX/chs/CHS/mpp/rpv/SFX";

// S1: section names that end the rating at once.
inline constexpr std::string_view kExcludedSections = "12/.petite/H26xColo/A/LIST1B_T/COPYE_TE/";
// S2: names that add nothing; the packer names add 2 instead of 5.
inline constexpr std::string_view kStandardSections =
    ".text/.data/.code/.rsrc/.reloc/.rdata/.idata/.edata/.pdata/.reloc/.bss/.tls/";
inline constexpr std::string_view kPackerSections = "UPX0/UPX1/UPX2/UPX3/UPX4/aspack/CODE/DATA/BSS";

// S5: writable sections with these exact names are expected.
inline constexpr std::array<std::string_view, 6> kDataSectionNames = {".data", "DATA", "BSS", ".tls", ".idata", ".adata"};

inline constexpr std::string_view kTextSection = ".text";
inline constexpr std::string_view kDataSection = ".data";
inline constexpr std::string_view kResourceSection = ".rsrc";

}  // namespace drevlin::rule_texts
