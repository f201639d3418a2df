// The process-wide pool of worker threads, and the helpers that run the rows
// or tiles of one image operation on it.
//
// - Size: the option "threads" (PIXAVON_THREADS), else the number of cores
//   the process may run on (sched_getaffinity). 1 means no worker threads:
//   everything runs on the caller. The workers are started on the first
//   parallel call and shared by every object; there are never more than
//   threads - 1 of them, however many objects and host threads call at once.
// - The caller works on its own job too; a parallel call made from inside a
//   job (nested) runs inline on the thread that makes it.
// - Results must not depend on the split: a job's pieces write disjoint
//   outputs and read only what no piece writes, so any thread count gives the
//   same bytes. Work whose order matters (random number generators) stays
//   sequential or draws its numbers first.
// - An exception thrown by a piece stops the job's remaining pieces and is
//   rethrown on the caller once every running piece has finished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace pixavon {

// The number of threads a parallel call may use, the caller included (>= 1).
unsigned ThreadCount();

// Calls body(begin, end) for consecutive pieces [begin, end) covering
// [0, count), each at most `grain` long (0: chosen from the count and the
// thread count), on the pool and the caller. Returns when every piece is done.
void ParallelFor(size_t count, size_t grain, const std::function<void(size_t, size_t)>& body);

// Runs row(y) for every y in [0, rows). Pieces are whole rows, so a check
// between rows (a time limit, say) has one place to go.
template <typename F>
void ParallelRows(size_t rows, F&& row) {
  ParallelFor(rows, 0, [&](size_t begin, size_t end) {
    for (size_t y = begin; y < end; ++y) row(y);
  });
}

// Worth splitting: true when the work (about `pixels` pixels of a cheap
// per-pixel loop) pays for waking the pool.
inline bool WorthThreads(uint64_t pixels) { return pixels >= 16384; }

}  // namespace pixavon
