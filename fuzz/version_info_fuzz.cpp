// libFuzzer target: the version-information reader over a version block.
//
// The input is the block itself, on a buffer of exactly its size, so any
// read past it is caught; the same block is read again at the start of the
// zeroed 2 MiB work buffer, as the rating sees it, and must give the same
// company. Whatever comes out is valid UTF-8.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "platform/utf8.h"
#include "rating/version_info.h"
#include "rating/work_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using drevlin::WorkBuffer;
  if (size > WorkBuffer::kSize) return -1;
  static std::unique_ptr<WorkBuffer> buffer = WorkBuffer::Allocate();

  const std::span<const std::uint8_t> block(data, size);
  const auto company = drevlin::QueryCompanyName(block);
  if (company && !drevlin::IsValidUtf8(*company)) std::abort();

  static constexpr std::array<std::string_view, 2> kKeys = {"StringFileInfo", "040904b0"};
  if (const auto value = drevlin::QueryVersionValue(block, kKeys)) {
    if (value->value.size() > value->toNodeEnd.size()) std::abort();
  }
  if (!drevlin::IsValidUtf8(drevlin::Utf16leToUtf8(block))) std::abort();

  // The block read where the rating reads it: the same bytes, zeros after.
  buffer->Clear();
  auto room = buffer->Fill(size);
  if (size > 0) std::memcpy(room.data(), data, size);
  if (drevlin::QueryCompanyName(buffer->Bytes().first(size)) != company) std::abort();
  return 0;
}
