#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace drevlin {

// Writes JSON text straight into a string, piece by piece, so a report of
// many findings never exists as a document tree in memory. Every document
// the scanner writes (the report, the quarantine's manifest lines and its
// listing) is written with it. The text is the
// same, byte for byte, as nlohmann::json's dump(indent) of the same values
// with invalid UTF-8 replaced by U+FFFD: tools and tests that read either
// see no difference. Keys are written in the order given; callers give them
// sorted, as nlohmann's objects keep them.
class JsonWriter {
 public:
  // `indent` < 0: one line, no spaces; otherwise that many spaces a level.
  // The writer only appends to `out`: the caller may send it on and clear
  // it between values, so a long document goes out in pieces.
  JsonWriter(std::string& out, int indent) : out_(out), indent_(indent) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // The key of the next value in the open object.
  void Key(std::string_view key);
  void String(std::string_view text);
  // Any integer, signed or not (a 64-bit file number may pass the signed range).
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  void Number(T value) {
    BeforeValue();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.append(digits, end);
  }
  void Bool(bool value);

 private:
  void Open(char bracket);
  void Close(char bracket);
  // Separates a value from the one before it in an array, and indents it.
  void BeforeValue();
  void NewLine(std::size_t depth);

  std::string& out_;
  int indent_;
  // Per open level: whether it holds a value yet.
  std::vector<bool> filled_;
  bool afterKey_ = false;
};

// Appends `text` as a JSON string literal; bytes that are not UTF-8 become
// U+FFFD, each as nlohmann::json's replacing dump writes them.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace drevlin
