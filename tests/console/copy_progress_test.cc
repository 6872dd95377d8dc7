/*
 * Pins down when the copy progress row may be drawn and what text it then holds. The pacing tests
 * feed clock readings to one object; the row test compares finished text for pairs of done and
 * total.
 */
#include "console/copy_progress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProgressPacing, WaitsASecondThenDrawsAtMostFourTimesASecond) {
  ProgressPacing pacing;
  pacing.started = 5000;
  struct Step {
    std::uint64_t now;
    bool due;
  };
  // The steps share one object, so their order matters: the draw at 6000 starts a wait of 250,
  // which refuses 6249, grants 6250 and refuses a second 6250.
  const Step steps[] = {
      {5000, false}, {5999, false}, {6000, true},  {6100, false},
      {6249, false}, {6250, true},  {6250, false}, {9000, true},
  };
  for (const Step& step : steps)
    EXPECT_EQ(pacing.due(step.now), step.due) << step.now;
}

TEST(ProgressPacing, AClockBehindTheStartIsNoTimeRun) {
  ProgressPacing pacing;
  pacing.started = 5000;
  EXPECT_FALSE(pacing.due(10));
}

TEST(ProgressRow, FillsTheBarInProportionAndEndsWithThePercentage) {
  const std::string full(1, static_cast<char>(0xDB));
  const std::string left(1, static_cast<char>(0xB0));
  const auto bar = [&](int filled) {
    std::string text;
    for (int i = 0; i < 30; ++i)
      text += i < filled ? full : left;
    return text;
  };
  struct Case {
    std::uint64_t done, total;
    int filled;
    std::string percent;
  };
  // Both figures round down: 999 of 1000 is 29.97 cells, shown as 29. A total of 0 counts as
  // complete.
  const Case cases[] = {
      {0, 1000, 0, "   0%"},     {9, 1000, 0, "   0%"},
      {500, 1000, 15, "  50%"},  {999, 1000, 29, "  99%"},
      {1000, 1000, 30, " 100%"}, {2000, 1000, 30, " 100%"},
      {0, 0, 30, " 100%"},       {99999999, 99999999, 30, " 100%"},
  };
  for (const Case& c : cases) {
    const std::string row = progress_row_text(c.done, c.total);
    EXPECT_EQ(row, bar(c.filled) + c.percent) << c.done << " of " << c.total;
    EXPECT_LE(row.size(), 38u);
  }
}

}  // namespace
