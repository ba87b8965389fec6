/*
 * Feeds waveform text to the progress reader in pieces and checks the simulated time it reports in
 * whole microseconds.
 */
#include "core/simulate/result_progress.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace {

const std::string Header =
    "$date\n\tSat Dec 26 08:24:47 2026\n$end\n$timescale 1ps $end\n$scope module tamrix $end\n"
    "$var wire 8 ! port0_value[7:0] $end\n$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n"
    "b11111111 !\n$end\n";

TEST(ResultProgressTest, FollowsTheLastStampInPicosecondsWhereverTheBytesAreCut) {
  const std::string text = Header + "#802000000\nb00000000 !\n#1009000000\nb1 !\n#2500999999\n";
  // Different piece sizes cut keywords, stamps and line ends at different places, so state has to
  // survive from one call of Feed to the next.
  for (std::size_t piece = 1; piece <= text.size(); piece += 7) {
    ResultProgress progress;
    for (std::size_t at = 0; at < text.size(); at += piece) progress.Feed(text.substr(at, piece));
    // 2500999999 ps are 2500.999999 us; the fraction is dropped, not rounded.
    EXPECT_EQ(progress.Microseconds(), 2500) << piece;
  }
}

TEST(ResultProgressTest, ReadsTheFilesTimeScaleAndStopsAtTheLargestTime) {
  ResultProgress progress;
  progress.Feed("$timescale 10 us $end\n$enddefinitions $end\n#25\n");
  EXPECT_EQ(progress.Microseconds(), 250);
  progress.Feed("#9000000000\n");
  // The stamp stands for 90,000,000,000 us and is held at the limit.
  EXPECT_EQ(progress.Microseconds(), 99'000'000);
  ResultProgress none;
  none.Feed(Header);
  EXPECT_EQ(none.Microseconds(), 0);
}

}  // namespace
}  // namespace tamrix
