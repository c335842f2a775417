// The log's rate per kind of line: a burst keeps its first lines, the rest are counted and the
// count is told once its second is over; each kind has its own budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_limit.h"

namespace {

TEST(LogLimit, ABurstIsCutToItsBudgetAndWhatWasLeftOutIsCounted) {
  int64_t now = 5'000;
  std::vector<std::string> written;
  scores::LogLimit log(
      3, [&] { return now; }, [&](const std::string& line) { written.push_back(line); });
  for (int i = 0; i < 10; ++i) log.Line("cannot store an entry", "store " + std::to_string(i));
  log.Line("answer 503", "answer");
  EXPECT_EQ(written, (std::vector<std::string>{"store 0", "store 1", "store 2", "answer"}));
  EXPECT_EQ(log.leftOut(), 7u);

  // Within the second nothing more; then the count, once, before the next line.
  now += 400;
  log.Flush();
  EXPECT_EQ(written.size(), 4u);
  now += 700;
  log.Line("cannot store an entry", "store later");
  ASSERT_EQ(written.size(), 6u);
  EXPECT_EQ(written[4], "brinwick-scores: 7 more lines like \"cannot store an entry\" left out in 1 s");
  EXPECT_EQ(written[5], "store later");
  now += 5'000;
  log.Flush();
  EXPECT_EQ(written.size(), 6u) << "a count told twice";

  // A steady flood of a thousand lines a second for a minute writes about four lines a second.
  written.clear();
  for (int second = 0; second < 60; ++second)
    for (int i = 0; i < 1000; ++i) {
      now += 1;
      log.Line("cannot store an entry", "flood");
    }
  now += 2'000;
  log.Flush();
  // (The minute spans 61 seconds of the clock: it did not start on a second.)
  EXPECT_LE(written.size(), 61u * 4 + 1);
  uint64_t told = 0, flood = 0;
  for (const std::string& line : written) {
    const size_t at = line.find(" more lines like");
    if (at != std::string::npos) {
      told += std::stoull(line.substr(line.find(": ") + 2, at));
    } else {
      EXPECT_EQ(line, "flood");
      ++flood;
    }
  }
  EXPECT_GE(flood, 60u * 3);
  EXPECT_EQ(told + flood, 60'000u) << "every line left out is counted once";
}

}  // namespace
