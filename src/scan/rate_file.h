#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_identity.h"
#include "rating/rate_blocks.h"
#include "rating/verdict.h"

namespace drevlin {

class BlockReader;
class Folder;
class WorkBuffer;
struct OpenRefusal;

// The file side of a rating, which the pure rules leave to the scan: rates
// one file by typing and sizing it, opening it only when its size lies in
// the window (1,024 bytes to 2 MiB), reading into `buffer` the blocks of it
// the rules look at (the first, and more only where a rule reads), checking
// that it is a 32-bit PE image, and rating its bytes.
// Reports nothing; the caller decides what a listed verdict becomes.
// `buffer` must be all zero on entry. When the file could be opened,
// `opened` (if given) receives the identity of the file that was read, so a
// later move can make sure it acts on the same file. Only a regular file is
// ever opened; anything else is kCannotOpen, and so is a file whose read
// failed partway (the reason goes to `why`), never a verdict on the zeros
// left where it failed. A file that merely got shorter is rated on what
// it still held.
Verdict RateFile(const std::string& path, WorkBuffer& buffer, FileIdentity* opened = nullptr);

// The same for the entry `name` of `folder`, opened (and its attributes
// looked up) relative to the folder, so no length of `path` stands in the
// way. `path` is the entry's whole path: the rules read it. When the file
// is not opened, `why` (if given) says why.
Verdict RateFile(const Folder& folder, const std::string& name, std::string_view path, WorkBuffer& buffer,
                 FileIdentity* opened = nullptr, OpenRefusal* why = nullptr);

}  // namespace drevlin
