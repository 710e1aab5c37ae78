#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/file_identity.h"
#include "rating/verdict.h"

namespace drevlin {

class BlockReader;
class Folder;
class WorkBuffer;

// The sizes a file is rated at: smaller files cannot hold the headers the
// rules read, larger ones do not fit the work buffer. Others are never
// opened.
inline constexpr std::uint64_t kSmallestRated = 1'024;
inline constexpr std::uint64_t kLargestRated = 2 * 1024 * 1024;

// The file side of a rating, which the pure rules leave to the scan: rates
// one file by typing and sizing it, opening it only when its size lies in
// the window (1,024 bytes to 2 MiB), reading into `buffer` the blocks of it
// the rules look at (the first, and more only where a rule reads), checking
// that it is a 32-bit PE image, and rating its bytes.
// Reports nothing; the caller decides what a listed verdict becomes.
// `buffer` must be all zero on entry. When the file could be opened,
// `opened` (if given) receives the identity of the file that was read, so a
// later move can make sure it acts on the same file. Only a regular file is
// ever opened; anything else is kCannotOpen (`why`: kNotRegularFile), and so
// is a file whose read failed partway (`why` says why), never a verdict on
// the zeros left where it failed. A file that merely got shorter is rated
// on what it still held.
Verdict RateFile(const std::string& path, WorkBuffer& buffer, FileIdentity* opened = nullptr, Error* why = nullptr);

// The same for the entry `name` of `folder`, opened (and its attributes
// looked up) relative to the folder, so no length of `path` stands in the
// way. `path` is the entry's whole path: the rules read it.
Verdict RateFile(const Folder& folder, const std::string& name, std::string_view path, WorkBuffer& buffer,
                 FileIdentity* opened = nullptr, Error* why = nullptr);

// The same for a file open already, `size` bytes read from `bytes` (a
// member of a container, say): sized against the same window, its
// attribute word from `attributes`.
Verdict RateFile(BlockReader& bytes, std::uint64_t size, std::string_view path, WorkBuffer& buffer,
                 const std::function<std::uint32_t()>& attributes, Error* why = nullptr);

}  // namespace drevlin
