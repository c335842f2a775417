// The record decoder: it takes back exactly what the game's encoder writes, and only that, so
// that any text it decodes encodes back to itself.
#include <gtest/gtest.h>

#include <string>

#include "online/web_scores.h"
#include "record.h"

namespace {

TEST(DecodeRecord, TakesBackWhatTheEncoderWritesForEveryLength) {
  std::string bytes;
  for (int n = 0; n <= 16; ++n) {
    const std::string encoded = brinwick::EncodeScoreRecord(bytes);
    std::string back = "junk";
    ASSERT_TRUE(scores::DecodeRecord(encoded, &back)) << n << " bytes: " << encoded;
    EXPECT_EQ(back, bytes) << n << " bytes";
    bytes += static_cast<char>(0xA5 ^ (n * 37));
  }
}

TEST(DecodeRecord, RefusesTextTheEncoderNeverWrites) {
  struct Case {
    const char* encoded;
    const char* why;
  };
  const Case cases[] = {
      {"0", "five zero bits and no byte"},
      {"000", "fifteen bits: one byte and a whole zero character in front"},
      {"000000", "thirty bits: three bytes and a zero character in front"},
      {"0000000000000000z", "a character of zero bits before sixteen"},
      {"z0", "a one bit in front of the byte"},
      {"0i", "a character outside the table"},
      {"0A", "upper case"},
  };
  for (const Case& c : cases) {
    std::string record;
    EXPECT_FALSE(scores::DecodeRecord(c.encoded, &record))
        << c.why << ": " << c.encoded << " gave " << record.size() << " bytes";
  }
}

}  // namespace
