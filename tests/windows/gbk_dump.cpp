// Prints the log encoding of every Unicode scalar value, one line each (the
// code point, then the bytes in hex), and of a few byte strings that are no
// UTF-8. Built for Linux and for Windows: the two outputs must be equal.
#include <cstdio>
#include <string>

#include "platform/gbk_text.h"
#include "platform/utf8.h"

namespace {

std::string Utf8Of(unsigned cp) {
  std::string s;
  drevlin::AppendUtf8(s, cp);
  return s;
}

void Dump(const char* label, const std::string& text) {
  std::string line = label;
  line += ' ';
  for (const char c : drevlin::EncodeGbk(text)) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    line += hex;
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

int main() {
  for (unsigned cp = 1; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    char label[16];
    std::snprintf(label, sizeof label, "%x", cp);
    Dump(label, Utf8Of(cp));
  }
  Dump("stray", std::string("a\xff\xfe\xc0\x80z"));
  Dump("cut", std::string("\xe4\xb8"));
  Dump("surrogate", std::string("\xed\xa0\x80"));
  return 0;
}
