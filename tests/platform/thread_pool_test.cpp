#include "platform/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/options.h"
#include "platform/random.h"

namespace pixavon {
namespace {

// Sets the option for one test and clears it afterwards.
struct ThreadsOption {
  explicit ThreadsOption(const std::string& value) { SetOption("threads", value); }
  ~ThreadsOption() { ClearOption("threads"); }
};

TEST(ThreadPool, ThreadCountFollowsTheOption) {
  {
    ThreadsOption o("3");
    EXPECT_EQ(ThreadCount(), 3u);
  }
  {
    ThreadsOption o("1");
    EXPECT_EQ(ThreadCount(), 1u);
  }
  // Not a count: the default (the cores the process may use), at least one.
  for (const char* bad : {"0", "-2", "many", ""}) {
    ThreadsOption o(bad);
    EXPECT_GE(ThreadCount(), 1u) << bad;
  }
}

TEST(ThreadPool, EveryIndexRunsOnceWhateverTheSplit) {
  for (const char* threads : {"1", "2", "7"}) {
    ThreadsOption o(threads);
    for (size_t count : {size_t(1), size_t(2), size_t(7), size_t(100), size_t(1001)}) {
      for (size_t grain : {size_t(0), size_t(1), size_t(3), size_t(64), size_t(5000)}) {
        std::vector<std::atomic<int>> hits(count);
        ParallelFor(count, grain, [&](size_t b, size_t e) {
          ASSERT_LT(b, e);
          ASSERT_LE(e, count);
          if (grain) {
            ASSERT_LE(e - b, grain);
          }
          for (size_t i = b; i < e; ++i) hits[i].fetch_add(1);
        });
        for (size_t i = 0; i < count; ++i)
          ASSERT_EQ(hits[i].load(), 1) << "threads " << threads << " count " << count << " grain " << grain;
      }
    }
    ParallelFor(0, 0, [&](size_t, size_t) { FAIL() << "no pieces for an empty range"; });
  }
}

TEST(ThreadPool, NestedCallsRunInlineAndHostThreadsShareThePool) {
  ThreadsOption o("3");
  std::atomic<long> total{0};
  auto outer = [&] {
    ParallelRows(40, [&](size_t) {
      const auto self = std::this_thread::get_id();
      ParallelRows(10, [&](size_t) {
        EXPECT_EQ(std::this_thread::get_id(), self);  // inline on the piece's thread
        total.fetch_add(1);
      });
    });
  };
  std::vector<std::thread> hosts;
  for (int i = 0; i < 4; ++i) hosts.emplace_back(outer);
  for (auto& t : hosts) t.join();
  EXPECT_EQ(total.load(), 4 * 40 * 10);
}

TEST(ThreadPool, AnExceptionReachesTheCallerAfterThePiecesStop) {
  ThreadsOption o("4");
  std::atomic<int> ran{0};
  EXPECT_THROW(ParallelFor(1000, 1,
                           [&](size_t b, size_t) {
                             ran.fetch_add(1);
                             if (b == 10) throw std::runtime_error("piece 10");
                           }),
               std::runtime_error);
  EXPECT_GE(ran.load(), 1);
  // The pool still works afterwards.
  std::atomic<int> after{0};
  ParallelFor(100, 1, [&](size_t, size_t) { after.fetch_add(1); });
  EXPECT_EQ(after.load(), 100);
}

TEST(Random, AdvanceSkipsExactlyThatManyNumbers) {
  for (uint32_t seed : {0u, 1u, 0xDEADBEEFu}) {
    for (uint64_t steps : {uint64_t(0), uint64_t(1), uint64_t(2), uint64_t(3), uint64_t(1000), uint64_t(65537)}) {
      CRandomGenerator walked(seed), skipped(seed);
      for (uint64_t i = 0; i < steps; ++i) walked.Next();
      skipped.Advance(steps);
      for (int i = 0; i < 4; ++i) ASSERT_EQ(walked.Next(), skipped.Next()) << seed << " " << steps;
    }
  }
}

}  // namespace
}  // namespace pixavon
