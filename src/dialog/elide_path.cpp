#include "dialog/elide_path.h"

#include <vector>

#include "platform/display_text.h"

namespace drevlin {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

bool StartsCharacter(unsigned char byte) { return (byte & 0xC0) != 0x80; }

// The byte offsets at which the characters of `text` start, and its size.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (StartsCharacter(static_cast<unsigned char>(text[at]))) starts.push_back(at);
  }
  starts.push_back(text.size());
  return starts;
}

// The most of `count` (0 to `most`) for which `fits` holds, `fits` growing
// false as the count grows; 0 when none does.
std::size_t MostThatFits(std::size_t most, const std::function<bool(std::size_t)>& fits) {
  std::size_t good = 0, tooMany = most + 1;
  while (tooMany - good > 1) {
    const std::size_t middle = good + (tooMany - good) / 2;
    if (fits(middle)) {
      good = middle;
    } else {
      tooMany = middle;
    }
  }
  return good;
}

}  // namespace

std::string ElidePath(std::string_view text, int width, const TextWidth& widthOf, std::size_t keepFrom) {
  if (text.empty() || widthOf(text) <= width) return std::string(text);
  const std::vector<std::size_t> starts = CharacterStarts(text);
  const std::size_t characters = starts.size() - 1;

  if (keepFrom > 0 && keepFrom < text.size() && StartsCharacter(static_cast<unsigned char>(text[keepFrom]))) {
    const std::string tail = std::string(kEllipsis) + std::string(text.substr(keepFrom));
    if (widthOf(tail) <= width) {
      std::size_t headCharacters = 0;
      while (starts[headCharacters] < keepFrom) ++headCharacters;
      const auto headOf = [&](std::size_t kept) { return std::string(text.substr(0, starts[kept])) + tail; };
      return headOf(MostThatFits(headCharacters, [&](std::size_t kept) { return widthOf(headOf(kept)) <= width; }));
    }
  }

  const auto keptOf = [&](std::size_t kept) {
    const std::size_t head = kept / 2;
    const std::size_t tail = kept - head;
    return std::string(text.substr(0, starts[head])) + std::string(kEllipsis) +
           std::string(text.substr(starts[characters - tail]));
  };
  return keptOf(MostThatFits(characters - 1, [&](std::size_t kept) { return widthOf(keptOf(kept)) <= width; }));
}

std::size_t KeptTailStart(const Finding& finding, std::string_view shown) {
  if (!finding.path.InArchive()) return std::string_view::npos;
  // The archive's name and what follows it, as the column shows them. How
  // a character is escaped depends on what follows it, never on what comes
  // before, so the tail shown alone ends the whole shown (checked all the
  // same: otherwise the middle is cut).
  std::string tail = finding.path.OnDisk().Name();
  for (const std::string& member : finding.path.Members()) {
    tail += kMemberSeparator;
    tail += member;
  }
  const std::string shownTail = DisplayText(tail);
  if (shownTail.size() >= shown.size() || !shown.ends_with(shownTail)) return std::string_view::npos;
  return shown.size() - shownTail.size();
}

}  // namespace drevlin
