#include "platform/gbk_text.h"

#include "platform/utf8.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <optional>

namespace drevlin {

namespace {

// One iconv conversion, closed when it goes away.
class Converter {
 public:
  explicit Converter(const char* to) : cd_(::iconv_open(to, "UTF-8")) {}
  ~Converter() {
    if (Valid()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts one whole UTF-8 character; nullopt when the target has no form
  // for it.
  std::optional<std::string> Convert(std::string_view character) {
    if (!Valid()) return std::nullopt;
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    std::array<char, 16> out{};
    char* in = const_cast<char*>(character.data());
    std::size_t inLeft = character.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    if (::iconv(cd_, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
      return std::nullopt;
    }
    return std::string(out.data(), out.size() - outLeft);
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string EncodeGbk(std::string_view utf8) {
  Converter gbk("GBK");
  Converter gb18030("GB18030");
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::string_view rest = utf8.substr(i);
    const std::size_t length = Utf8SequenceLength(rest);
    if (length <= 1) {
      // ASCII is the same in both, and a stray byte is kept as it is.
      out += rest.front();
      ++i;
      continue;
    }
    const std::string_view character = rest.substr(0, length);
    // GBK's characters take two bytes, except the euro sign, which glibc's
    // GBK writes as 0x80, code page 936's single byte, and which no
    // GB18030 decoder reads: GB18030's own A2E3 keeps the log valid.
    if (auto bytes = gbk.Convert(character); bytes && bytes->size() == 2) {
      out += *bytes;
    } else if (auto wide = gb18030.Convert(character)) {
      out += *wide;
    } else {
      out += character;  // no converter at all: keep the text rather than lose it
    }
    i += length;
  }
  return out;
}

}  // namespace drevlin
