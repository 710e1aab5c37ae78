/*
 * Builds archives in memory for the tests, by two routes. WriteArchive and Gzip drive libarchive's
 * writer, whose output Append gathers into a vector, while StoredZip and StoredCab push the bytes
 * themselves through Put16 and Put32. WriteArchive hands a cab to StoredCab before it creates a
 * writer. On the libarchive route the order is fixed: format, filter and options, then open, then
 * a header and its data for a member, then close. Check turns a failed step into an exception, so
 * a broken fixture shows itself before the reader under test is called.
 */
#include "archive/archive_fixture.h"

#ifndef _WIN32
#include <locale.h>
#endif

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace drevlin::testing {

namespace {

// libarchive's write callback: `data` is the vector's address as given to archive_write_open.
// Returning the full length says that the whole block was taken; a smaller count would make
// libarchive offer the rest again.
la_ssize_t Append(struct archive* /*a*/, void* data, const void* bytes, size_t length) {
  auto& out = *static_cast<std::vector<std::uint8_t>*>(data);
  const auto* from = static_cast<const std::uint8_t*>(bytes);
  out.insert(out.end(), from, from + length);
  return static_cast<la_ssize_t>(length);
}

// libarchive's statuses fall as they get worse, so the test passes OK and WARN and throws for
// FAILED and FATAL. A null error text becomes "?", since a std::string cannot be appended to from
// null.
void Check(int status, struct archive* a, const char* what) {
  if (status < ARCHIVE_WARN) {
    throw std::runtime_error(std::string(what) + ": " + (archive_error_string(a) ? archive_error_string(a) : "?"));
  }
}

// The CRC-32 that zip uses, worked bit by bit with no table. It starts from all ones and is
// inverted at the end, so an empty member gives 0.
std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::uint8_t b : bytes) {
    crc ^= b;
    // 0 - (crc & 1) wraps to all ones when the low bit is set and is 0 otherwise, so the
    // polynomial is mixed in just when a 1 is shifted out.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// Low byte first, as zip and cab both store numbers. Bits above the sixteenth are dropped: 0x12345
// is written as 45 23.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The low half goes first, so 0x04034b50 comes out as 50 4B 03 04, the "PK" mark of a local
// header.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

// The switch has no default, which lets a compiler point out a form added to the enum but not
// here. The "?" is for a value outside the enum.
const char* NameOf(ArchiveForm form) {
  switch (form) {
    case ArchiveForm::kZip: return "zip";
    case ArchiveForm::kSevenZip: return "7z";
    case ArchiveForm::kTarGz: return "tar.gz";
    case ArchiveForm::kTarXz: return "tar.xz";
    case ArchiveForm::kCpio: return "cpio";
    case ArchiveForm::kIso: return "iso";
    case ArchiveForm::kCab: return "cab";
  }
  return "?";
}

std::vector<std::uint8_t> WriteArchive(ArchiveForm form, const std::vector<ArchiveFile>& files,
                                       const std::string& passphrase, int level) {
  const std::string levelText = std::to_string(level);
  if (form == ArchiveForm::kCab) return StoredCab(files);
#ifndef _WIN32
  // Names are written as UTF-8 (a zip marks them so, a 7z stores them as
  // UTF-16), as an archiver on a UTF-8 desktop writes them, whatever the
  // test's own locale.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  // uselocale changes the calling thread alone, and the destructor puts the previous locale back
  // on every way out, a throwing Check included. If "C.UTF-8" cannot be made, `utf8` is 0, the
  // locale is left as it was and nothing is restored.
  struct Restore {
    locale_t previous;
    ~Restore() {
      if (previous != static_cast<locale_t>(0)) uselocale(previous);
    }
  } restore{utf8 != static_cast<locale_t>(0) ? uselocale(utf8) : static_cast<locale_t>(0)};
#endif
  std::unique_ptr<struct archive, int (*)(struct archive*)> owner(archive_write_new(), archive_write_free);
  struct archive* a = owner.get();
  switch (form) {
    case ArchiveForm::kZip:
      Check(archive_write_set_format_zip(a), a, "zip");
      if (!passphrase.empty()) {
        Check(archive_write_set_options(a, "zip:encryption=zipcrypt"), a, "zipcrypt");
        Check(archive_write_set_passphrase(a, passphrase.c_str()), a, "passphrase");
      }
      break;
    case ArchiveForm::kSevenZip:
      Check(archive_write_set_format_7zip(a), a, "7z");
      Check(archive_write_set_format_option(a, "7zip", "compression-level", levelText.c_str()), a, "7z level");
      break;
    case ArchiveForm::kTarGz:
      Check(archive_write_set_format_pax_restricted(a), a, "tar");
      Check(archive_write_add_filter_gzip(a), a, "gzip");
      break;
    case ArchiveForm::kTarXz:
      Check(archive_write_set_format_pax_restricted(a), a, "tar");
      Check(archive_write_add_filter_xz(a), a, "xz");
      Check(archive_write_set_filter_option(a, "xz", "compression-level", levelText.c_str()), a, "xz level");
      break;
    case ArchiveForm::kCpio: Check(archive_write_set_format_cpio_newc(a), a, "cpio"); break;
    case ArchiveForm::kIso: Check(archive_write_set_format_iso9660(a), a, "iso"); break;
    case ArchiveForm::kCab: break;  // written by hand above
  }
  // Whole blocks are padded with zeros only where a format needs them.
  archive_write_set_bytes_in_last_block(a, 1);
  std::vector<std::uint8_t> out;
  // The vector's address travels as the callback data that Append casts back. From here on the
  // format and filters can no longer be changed.
  Check(archive_write_open(a, &out, nullptr, Append, nullptr), a, "open");
  for (const ArchiveFile& file : files) {
    std::unique_ptr<struct archive_entry, void (*)(struct archive_entry*)> entry(archive_entry_new(),
                                                                                  archive_entry_free);
    archive_entry_set_pathname(entry.get(), file.name.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    // The size must be known before the header is written: tar and cpio, for example, put it ahead
    // of the data.
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(file.bytes.size()));
    archive_entry_set_mtime(entry.get(), 1'700'000'000, 0);
    Check(archive_write_header(a, entry.get()), a, "header");
    // An empty member is complete with its header, and data() of an empty vector may be null.
    if (!file.bytes.empty()) {
      const la_ssize_t wrote = archive_write_data(a, file.bytes.data(), file.bytes.size());
      // A short count and a negative one are both failures. Passing ARCHIVE_FATAL makes Check
      // throw in either case.
      if (wrote != static_cast<la_ssize_t>(file.bytes.size())) Check(ARCHIVE_FATAL, a, "data");
    }
  }
  // Closing flushes the compressor and writes what comes last, such as a zip's central directory,
  // so `out` is not a whole archive before this.
  Check(archive_write_close(a), a, "close");
  return out;
}

std::vector<std::uint8_t> Gzip(const std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<struct archive, int (*)(struct archive*)> owner(archive_write_new(), archive_write_free);
  struct archive* a = owner.get();
  // The raw format adds no framing of its own and takes a single regular file, so the gzip filter
  // wraps nothing but `bytes`. The entry's name is needed for the header call and is not stored.
  Check(archive_write_set_format_raw(a), a, "raw");
  Check(archive_write_add_filter_gzip(a), a, "gzip");
  std::vector<std::uint8_t> out;
  Check(archive_write_open(a, &out, nullptr, Append, nullptr), a, "open");
  std::unique_ptr<struct archive_entry, void (*)(struct archive_entry*)> entry(archive_entry_new(), archive_entry_free);
  archive_entry_set_pathname(entry.get(), "data");
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  Check(archive_write_header(a, entry.get()), a, "header");
  archive_write_data(a, bytes.data(), bytes.size());
  Check(archive_write_close(a), a, "close");
  return out;
}

// A 32-bit xorshift generator, of which each step gives its low byte. A shorter run is the
// beginning of a longer one with the same seed. The + 1 keeps seed 0 from starting at state 0,
// which the shifts would never leave.
std::vector<std::uint8_t> NoiseBytes(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> out(size);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x);
  }
  return out;
}

std::vector<std::uint8_t> StoredZip(const std::vector<ArchiveFile>& files, const std::vector<std::size_t>& pointAt) {
  std::vector<std::uint8_t> out;
  std::vector<std::uint32_t> offsets;
  for (const ArchiveFile& file : files) {
    // Taken before the header is pushed, so it is where the header starts. After a first member
    // "a.exe" of 1000 bytes the second offset is 30 + 5 + 1000 = 1035.
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    Put32(out, 0x04034b50);
    Put16(out, 10);  // version needed
    Put16(out, 0);   // flags
    Put16(out, 0);   // stored
    Put32(out, 0);   // time, date
    Put32(out, Crc32(file.bytes));
    Put32(out, static_cast<std::uint32_t>(file.bytes.size()));
    Put32(out, static_cast<std::uint32_t>(file.bytes.size()));
    Put16(out, static_cast<std::uint32_t>(file.name.size()));
    Put16(out, 0);
    out.insert(out.end(), file.name.begin(), file.name.end());
    out.insert(out.end(), file.bytes.begin(), file.bytes.end());
  }
  const auto directory = static_cast<std::uint32_t>(out.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const ArchiveFile& file = files[i];
    // A given `pointAt` needs one index for each file, each below files.size(), as neither lookup
    // is checked. {0, 1, 1} makes the third entry share the second member's data.
    const std::size_t target = pointAt.empty() ? i : pointAt[i];
    Put32(out, 0x02014b50);
    Put16(out, 20);
    Put16(out, 10);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 0);
    // Checksum, sizes and offset come from the target, so the entry agrees with the data it points
    // at; the name stays the entry's own.
    Put32(out, Crc32(files[target].bytes));
    Put32(out, static_cast<std::uint32_t>(files[target].bytes.size()));
    Put32(out, static_cast<std::uint32_t>(files[target].bytes.size()));
    Put16(out, static_cast<std::uint32_t>(file.name.size()));
    Put16(out, 0);  // extra
    Put16(out, 0);  // comment
    Put16(out, 0);  // disk
    Put16(out, 0);  // internal attributes
    Put32(out, 0);  // external attributes
    Put32(out, offsets[target]);
    out.insert(out.end(), file.name.begin(), file.name.end());
  }
  // Measured before the end record is pushed, as that record is not part of the directory. An
  // entry takes 46 bytes and its name.
  const auto size = static_cast<std::uint32_t>(out.size()) - directory;
  Put32(out, 0x06054b50);
  Put32(out, 0);
  Put16(out, static_cast<std::uint32_t>(files.size()));
  Put16(out, static_cast<std::uint32_t>(files.size()));
  Put32(out, size);
  Put32(out, directory);
  Put16(out, 0);
  return out;
}

std::vector<std::uint8_t> StoredCab(const std::vector<ArchiveFile>& files) {
  constexpr std::size_t kHeader = 36;
  constexpr std::size_t kFolder = 8;
  constexpr std::size_t kBlock = 32 * 1024;  // a data block's most uncompressed bytes
  constexpr std::uint32_t kArchiveBit = 0x20;
  constexpr std::uint32_t kNameIsUtf8 = 0x80;
  std::vector<std::uint8_t> entries;
  std::vector<std::uint8_t> data;  // the folder's bytes, all files one after another
  for (const ArchiveFile& file : files) {
    Put32(entries, static_cast<std::uint32_t>(file.bytes.size()));
    // The member's offset in the folder's uncompressed bytes, so it must be read before this
    // member's bytes are appended.
    Put32(entries, static_cast<std::uint32_t>(data.size()));
    Put16(entries, 0);       // the folder
    Put16(entries, 0x5821);  // 2024-01-01
    Put16(entries, 0);       // midnight
    Put16(entries, kArchiveBit | kNameIsUtf8);
    entries.insert(entries.end(), file.name.begin(), file.name.end());
    entries.push_back(0);
    data.insert(data.end(), file.bytes.begin(), file.bytes.end());
  }
  // Rounded up: 40,000 bytes take 2 blocks, 32,768 take 1 and an empty folder takes none.
  const std::size_t blocks = (data.size() + kBlock - 1) / kBlock;
  const std::size_t firstBlock = kHeader + kFolder + entries.size();
  // Each block has an 8-byte header. One "a.exe" of 40,000 bytes has an entry of 16 + 6 bytes, so
  // the first block is at 66 and the total is 66 + 16 + 40,000 = 40,082.
  const std::size_t total = firstBlock + blocks * 8 + data.size();

  std::vector<std::uint8_t> out;
  out.insert(out.end(), {'M', 'S', 'C', 'F'});
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(total));
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(kHeader + kFolder));  // the first file entry
  Put32(out, 0);
  out.push_back(3);  // version 1.3
  out.push_back(1);
  Put16(out, 1);  // folders
  Put16(out, static_cast<std::uint32_t>(files.size()));
  Put16(out, 0);  // flags: no reserve, no previous or next cabinet
  Put16(out, 0x1234);  // set id
  Put16(out, 0);       // its number in the set
  Put32(out, static_cast<std::uint32_t>(firstBlock));
  Put16(out, static_cast<std::uint32_t>(blocks));
  Put16(out, 0);  // stored
  out.insert(out.end(), entries.begin(), entries.end());
  for (std::size_t at = 0; at < data.size(); at += kBlock) {
    // The last block takes what is left, 7,232 of 40,000 bytes. Both sizes written below are equal
    // because nothing is compressed.
    const std::size_t size = std::min(kBlock, data.size() - at);
    Put32(out, 0);  // no checksum
    Put16(out, static_cast<std::uint32_t>(size));
    Put16(out, static_cast<std::uint32_t>(size));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  return out;
}

}  // namespace drevlin::testing
