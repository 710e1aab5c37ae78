/*
 * Appends JSON text to the caller's string while tracking just the open levels. Keys and values
 * first pass through BeforeValue, which places commas and line breaks from two pieces of state:
 * one flag per open level in filled_, and afterKey_, which ties a value to its key. Strings then
 * go through AppendJsonString, which picks one of three routes by content.
 */
#include "scan/json_writer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/utf8.h"

namespace drevlin {

void AppendJsonString(std::string& out, std::string_view text) {
  // Keys, rule names and most paths are printable ASCII with nothing to
  // escape: they go out in one piece.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
  });
  if (plain) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  if (!IsValidUtf8(text)) {
    // Rare (paths only), and how many bytes each U+FFFD stands for is
    // nlohmann's own rule: let it write these.
    out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[static_cast<unsigned char>(c) >> 4];
          out += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
          // Bytes from 0x80 up pass unchanged, since the text was found to be valid UTF-8 above.
          out += c;
        }
    }
  }
  out += '"';
}

void JsonWriter::NewLine(std::size_t depth) {
  out_ += '\n';
  out_.append(depth * static_cast<std::size_t>(indent_), ' ');
}

void JsonWriter::BeforeValue() {
  // Key() has already written the comma and indentation for this pair, so its value follows
  // directly.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (filled_.empty()) return;  // the document itself
  if (filled_.back()) out_ += ',';
  filled_.back() = true;
  if (indent_ >= 0) NewLine(filled_.size());
}

void JsonWriter::Key(std::string_view key) {
  BeforeValue();
  AppendJsonString(out_, key);
  out_ += indent_ >= 0 ? ": " : ":";
  afterKey_ = true;
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  out_ += bracket;
  filled_.push_back(false);
}

void JsonWriter::Close(char bracket) {
  // Needs an open level: back() on an empty vector is undefined.
  const bool filled = filled_.back();
  filled_.pop_back();
  // After the pop, the size is the parent's depth, so the bracket lines up with the line that
  // opened it. An empty level closes at once, as "[]".
  if (filled && indent_ >= 0) NewLine(filled_.size());
  out_ += bracket;
}

void JsonWriter::String(std::string_view text) {
  BeforeValue();
  AppendJsonString(out_, text);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
}

}  // namespace drevlin
