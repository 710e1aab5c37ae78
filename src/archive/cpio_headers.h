#pragma once

#include <cstdint>

#include "archive/byte_source.h"
#include "platform/error.h"

namespace drevlin {

// Looks at every header of the hexadecimal cpio forms (newc, crc) in a
// cpio archive before the library reads it: a name longer than any path
// (kArchiveDamaged) would make the library reserve as much memory as the
// header claims, up to 4 GiB, before it finds the file far shorter. The
// library looks for a header past junk too, so every place the mark
// stands is looked at, not only where the previous entry ends.
Status CheckCpioHeaders(ByteSource& source);

}  // namespace drevlin
