// The fifth field of a version answer, the score record and its encoding, and the base URL the
// requests hang off.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "common/web_address.h"
#include "online/record_decode.h"
#include "online/score_code.h"
#include "online/web_scores.h"

namespace {

using brinwick::BuildScoreRecord;
using brinwick::CodeTable;
using brinwick::EncodeScoreRecord;
using brinwick::FifthField;

// The base URL's sources, weakest first (the build's, a setting's, the environment's): the last
// one set wins, trailing slashes trimmed; none set is no server at all.
TEST(ResolveWebBase, TheStrongestSourceThatIsSetWins) {
  struct Case {
    const char* build;
    const char* setting;
    const char* environment;
    const char* base;
  } cases[] = {
      {"", "", "", ""},
      {"http://build:1", "", "", "http://build:1"},
      {"http://build:1/", "", "http://env:2//", "http://env:2"},
      {"", "", "http://env:2", "http://env:2"},
      {"http://build:1", "http://setting:3", "", "http://setting:3"},
      {"http://build:1", "http://setting:3", "http://env:2", "http://env:2"},
      {"/", "", "", ""},  // only slashes: nothing left to name a server
  };
  for (const Case& c : cases) {
    const std::string base = brinwick::ResolveWebBase({c.build, c.setting, c.environment});
    EXPECT_EQ(base, c.base) << c.build << " | " << c.setting << " | " << c.environment;
    EXPECT_EQ(brinwick::HasWebServer(base), *c.base != '\0') << c.base;
  }
}

TEST(FifthField, TextBetweenTheFourthAndTheFifthBar) {
  struct Case {
    const char* answer;
    const char* p;
  } cases[] = {
      {"a|b|c|d|e", ""},  // five fields but four bars: no fifth field
      {"a|b|c|d|e|", "e"},
      {"a|b|c|d|e|f", "e"},
      {"Brinwick|1.0|0|0|k3xq|ok", "k3xq"},
      {"||||", ""},
      {"|||||", ""},
      {"||||x|", "x"},
      {"a|b|c|d||f", ""},
      {"", ""},
      {"no bars at all", ""},
      {"1|2|3|4|tok|5|6|7", "tok"},
      {"a|b|c", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FifthField(c.answer), c.p) << '"' << c.answer << '"';
}

// The standard Base32 alphabet, value by value, to translate published vectors into our table.
std::string FromRfcAlphabet(const std::string& rfc) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  std::string out;
  for (char c : rfc) out += CodeTable[alphabet.find(c)];
  return out;
}

TEST(EncodeScoreRecord, HasTheBitGroupingOfBase32) {
  // RFC 4648's vectors for inputs of a multiple of 5 bytes, where no "=" padding arises.
  EXPECT_EQ(EncodeScoreRecord(""), "");
  EXPECT_EQ(EncodeScoreRecord("fooba"), FromRfcAlphabet("MZXW6YTB"));
  EXPECT_EQ(EncodeScoreRecord("foobafooba"), FromRfcAlphabet("MZXW6YTBMZXW6YTB"));
  // Bytes 0xFF and 0x00 reach both ends of the table.
  EXPECT_EQ(EncodeScoreRecord(std::string("\xff\xff\xff\xff\xff", 5)), "zzzzzzzz");
  EXPECT_EQ(EncodeScoreRecord(std::string(5, '\0')), "00000000");
}

TEST(EncodeScoreRecord, ZeroBitsGoInFrontOfAnUnpaddedRecord) {
  // 'f' = 01100110; two zero bits in front give 00011 00110.
  EXPECT_EQ(EncodeScoreRecord("f"), "36");
  // 16 bits get four zeros in front: 0000 01100110 01101111 -> 00000 11001 10011 01111.
  EXPECT_EQ(EncodeScoreRecord("fo"),
            std::string() + CodeTable[0b00000] + CodeTable[0b11001] + CodeTable[0b10011] + CodeTable[0b01111]);
}

TEST(EncodeScoreRecord, GivesEightCharactersPerFiveBytesAndDecodesBack) {
  std::string record;
  for (int n = 0; n <= 300; n += 5) {
    const std::string encoded = EncodeScoreRecord(record);
    ASSERT_EQ(encoded.size(), record.size() * 8 / 5);
    EXPECT_EQ(online_test::DecodeRecord(encoded), record);
    for (int i = 0; i < 5; ++i) record += static_cast<char>((n * 37 + i * 101) & 0xFF);
  }
}

TEST(BuildScoreRecord, FieldsInOrderPaddedToAMultipleOfFive) {
  using namespace std::string_literals;
  struct Case {
    std::string name;
    int32_t score;
    std::string p;
    std::string add;
    std::string record;
  } cases[] = {
      // 44 characters before the padding: one "0" makes 45.
      {"Abc", 1500, "x", "", "type=0|name=Abc|score=1500|key=7|p=x|add=|z=0"},
      // Already 45 long: no padding, an empty z field.
      {"Abcd", 1500, "x", "", "type=0|name=Abcd|score=1500|key=7|p=x|add=|z="},
      {"", -5, "", "", "type=0|name=|score=-5|key=7|p=|add=|z=00"},
      {"Zed", INT32_MIN, "tok", "Player", "type=0|name=Zed|score=-2147483648|key=7|p=tok|add=Player|z=0"},
      // A "|" in the name or the add field would start a field of its own; it is dropped.
      {"x|score=999999", 10, "t", "a|b||c", "type=0|name=xscore=999999|score=10|key=7|p=t|add=abc|z="},
      // Any other byte of the settings file goes through as it is.
      {"Ann", 7, "t", "\x01\xe9\0"s, "type=0|name=Ann|score=7|key=7|p=t|add=\x01\xe9\0|z=0"s},
  };
  for (const Case& c : cases) {
    const std::string record = BuildScoreRecord(c.name, c.score, c.p, c.add);
    EXPECT_EQ(record, c.record) << c.name;
    EXPECT_EQ(record.size() % 5, 0u) << c.name;
    EXPECT_EQ(std::count(record.begin(), record.end(), '|'), 6) << c.name;
  }
}

TEST(BuildScoreRecord, TheFortyFourCharacterRecordEncodesToSeventyTwo) {
  const std::string record = BuildScoreRecord("Abc", 1500, "x", "");
  ASSERT_EQ(record.size(), 45u);
  EXPECT_EQ(EncodeScoreRecord(record).size(), 72u);
}

TEST(CodeTable, DistinctUnreservedAndCaseless) {
  std::string seen;
  for (char c : CodeTable) {
    EXPECT_EQ(seen.find(c), std::string::npos) << c;
    const bool unreserved = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
    EXPECT_TRUE(unreserved) << c;
    seen += c;
  }
  EXPECT_EQ(seen.size(), 32u);
}

}  // namespace
