/*
 * Checks the streaming JsonWriter against nlohmann's own dump, which is the reference for each
 * byte. Random documents grown from a fixed seed are replayed through the writer by Put and
 * compared both compact and indented by 2. A second test empties the output string between values
 * and compares the joined pieces with one whole dump.
 */
#include "scan/json_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <limits>
#include <random>
#include <string>

namespace drevlin {
namespace {

using nlohmann::json;

// Writes `value` through the writer, as the report writes its documents:
// object keys in nlohmann's (sorted) order.
void Put(JsonWriter& w, const json& value) {
  if (value.is_object()) {
    w.BeginObject();
    for (const auto& [key, item] : value.items()) {
      w.Key(key);
      Put(w, item);
    }
    w.EndObject();
  } else if (value.is_array()) {
    w.BeginArray();
    for (const json& item : value) Put(w, item);
    w.EndArray();
  } else if (value.is_string()) {
    w.String(value.get_ref<const std::string&>());
  } else if (value.is_boolean()) {
    w.Bool(value.get<bool>());
  } else if (value.is_number_unsigned()) {
    // Tested before the signed case, since values above the int64 maximum would turn negative
    // there.
    w.Number(value.get<std::uint64_t>());
  } else {
    w.Number(value.get<std::int64_t>());
  }
}

// Texts a path or company can hold: controls, quotes, backslashes, wide
// characters, DEL, and bytes that are not UTF-8 (lone, truncated, overlong).
std::string RandomText(std::mt19937& random) {
  static const std::string pieces[] = {
      "a", "Z9", " ", "\"", "\\", "/", "\n", "\r", "\t", "\b", "\f", std::string(1, '\0'), "\x01", "\x1f", "\x7f",
      "软件", "😀", "€", "\xff", "\xc3", "\xe2\x82", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80\x80"};
  std::string text;
  const int length = static_cast<int>(random() % 8);
  // Pieces join with nothing between them, so neighbours can form new sequences: \xc3 then
  // \x80\x80 gives one valid character and a stray byte.
  for (int i = 0; i < length; ++i) text += pieces[random() % std::size(pieces)];
  return text;
}

json RandomValue(std::mt19937& random, int depth) {
  // From depth 4 on only cases 0 to 2 can come up, which ends the recursion.
  switch (random() % (depth < 4 ? 6 : 3)) {
    case 0: return RandomText(random);
    case 1:
      // File numbers may pass the signed range.
      if (random() % 4 == 0) return std::numeric_limits<std::uint64_t>::max() - random();
      return static_cast<std::int64_t>(random() % 2 ? random() % 300 : -static_cast<std::int64_t>(random()));
    case 2: return random() % 2 == 0;
    case 3: case 4: {
      json object = json::object();
      const int size = static_cast<int>(random() % 4);
      // A repeated key overwrites the earlier value, so the object may end up with fewer than
      // `size` members.
      for (int i = 0; i < size; ++i) object[RandomText(random)] = RandomValue(random, depth + 1);
      return object;
    }
    default: {
      json array = json::array();
      const int size = static_cast<int>(random() % 4);
      for (int i = 0; i < size; ++i) array.push_back(RandomValue(random, depth + 1));
      return array;
    }
  }
}

TEST(JsonWriterTest, WritesWhatAJsonDocumentDumpsByteForByte) {
  std::mt19937 random(20261214);
  for (int round = 0; round < 3000; ++round) {
    const json document = RandomValue(random, 0);
    for (const int indent : {-1, 2}) {
      std::string written;
      JsonWriter w(written, indent);
      Put(w, document);
      // With the default strict handler, dump would throw on the bytes that are not UTF-8.
      ASSERT_EQ(written, document.dump(indent, ' ', false, json::error_handler_t::replace))
          << "round " << round << ", indent " << indent;
    }
  }
}

TEST(JsonWriterTest, TheTextCanBeSentOnAndClearedBetweenValues) {
  std::string piece;
  std::string sent;
  JsonWriter w(piece, 2);
  w.BeginObject();
  w.Key("a");
  w.BeginArray();
  for (int i = 0; i < 3; ++i) {
    w.Number(i);
    sent += piece;
    // The next value finds an empty string, so commas and indentation cannot depend on text
    // already written.
    piece.clear();
  }
  w.EndArray();
  w.EndObject();
  sent += piece;
  EXPECT_EQ(sent, json({{"a", {0, 1, 2}}}).dump(2));
}

}  // namespace
}  // namespace drevlin
