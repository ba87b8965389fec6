// The pipeline of the parallel reader and writer: pieces come out in order
// whatever the number of workers, and a piece whose work fails reports the
// failure where it is taken, without holding up the end.
#include "files/common/ordered_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace tamrix::testing {
namespace {

TEST(OrderedPipeline, HandsOutEveryPieceInOrder) {
  for (const int workers : {1, 2, 9}) {
    std::atomic<int> done{0};
    OrderedPipeline<std::string> pipeline(500, workers, [&](std::size_t index, std::string& piece) {
      piece = std::to_string(index);
      ++done;
    });
    for (std::size_t i = 0; i < pipeline.Count(); ++i) {
      ASSERT_EQ(pipeline.Take(i), std::to_string(i));
      pipeline.Release(i);
    }
    EXPECT_EQ(done, 500);
  }
}

TEST(OrderedPipeline, AFailedPieceThrowsWhereItIsTakenAndTheWorkersEnd) {
  OrderedPipeline<int> pipeline(1000, 4, [](std::size_t index, int& piece) {
    if (index == 7) throw std::runtime_error("piece 7");
    piece = static_cast<int>(index);
  });
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(pipeline.Take(i), static_cast<int>(i));
    pipeline.Release(i);
  }
  EXPECT_THROW(pipeline.Take(7), std::runtime_error);
  // Leaving here without taking the rest must not wait for them.
}

}  // namespace
}  // namespace tamrix::testing
