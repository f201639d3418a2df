#include "platform/thread_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/options.h"

namespace pixavon {

namespace {

constexpr unsigned kMaxThreads = 256;

unsigned CoresAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return unsigned(n);
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n ? n : 1;
}

unsigned ParseThreads(const std::optional<std::string>& value) {
  if (value) {
    unsigned n = 0;
    const char* b = value->data();
    const char* e = b + value->size();
    while (b < e && *b == ' ') ++b;
    auto [end, ec] = std::from_chars(b, e, n);
    if (ec == std::errc() && n >= 1) return std::min(n, kMaxThreads);
  }
  return std::min(CoresAvailable(), kMaxThreads);
}

// Set on a thread while it runs a piece of a job: a parallel call from there
// runs inline.
thread_local bool tl_inJob = false;

struct Job {
  const std::function<void(size_t, size_t)>* body = nullptr;
  size_t count = 0, grain = 1, pieces = 0;
  std::atomic<size_t> next{0};      // the next piece to hand out
  std::atomic<size_t> finished{0};  // pieces done (or skipped after a failure)
  unsigned helpersAllowed = 0;      // workers that may join besides the caller
  unsigned helpersJoined = 0;       // guarded by the pool's lock
  std::atomic<bool> failed{false};
  std::exception_ptr error;  // the first failure, guarded by errorLock
  std::mutex errorLock;
  std::mutex doneLock;
  std::condition_variable done;

  // Runs pieces until none is left; true when this thread finished the last.
  void Work() {
    const bool outer = tl_inJob;
    tl_inJob = true;
    for (;;) {
      const size_t piece = next.fetch_add(1, std::memory_order_relaxed);
      if (piece >= pieces) break;
      if (!failed.load(std::memory_order_relaxed)) {
        const size_t begin = piece * grain, end = std::min(count, begin + grain);
        try {
          (*body)(begin, end);
        } catch (...) {
          std::lock_guard<std::mutex> lock(errorLock);
          if (!error) error = std::current_exception();
          failed.store(true, std::memory_order_relaxed);
        }
      }
      if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == pieces) {
        std::lock_guard<std::mutex> lock(doneLock);
        done.notify_all();
      }
    }
    tl_inJob = outer;
  }
};

class CPool {
 public:
  // Makes sure `workers` threads exist (never fewer than before).
  void Reserve(unsigned workers) {
    std::lock_guard<std::mutex> lock(m_lock);
    while (m_threads.size() < workers) {
      try {
        m_threads.emplace_back([this] { Loop(); });
        m_threads.back().detach();
      } catch (...) {
        break;  // no more threads: the callers do the work
      }
    }
  }

  void Post(Job* job) {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_jobs.push_back(job);
    }
    m_wake.notify_all();
  }

  // Takes the job off the queue (its pieces are all handed out or done).
  void Retire(Job* job) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_jobs.erase(std::remove(m_jobs.begin(), m_jobs.end(), job), m_jobs.end());
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
      Job* job = nullptr;
      m_wake.wait(lock, [&] {
        job = Pick();
        return job != nullptr;
      });
      ++job->helpersJoined;
      lock.unlock();
      job->Work();
      lock.lock();
      --job->helpersJoined;
      m_left.notify_all();
    }
  }

  // A queued job with pieces left and room for one more helper.
  Job* Pick() {
    for (Job* j : m_jobs)
      if (j->helpersJoined < j->helpersAllowed && j->next.load(std::memory_order_relaxed) < j->pieces) return j;
    return nullptr;
  }

 public:
  // Waits until no worker is inside the job any more (the job lives on the
  // caller's stack).
  void WaitHelpers(Job* job) {
    std::unique_lock<std::mutex> lock(m_lock);
    m_left.wait(lock, [&] { return job->helpersJoined == 0; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_wake, m_left;
  std::deque<Job*> m_jobs;
  std::vector<std::thread> m_threads;
};

CPool& Pool() {
  // Never destroyed: detached workers may still wait on it at exit.
  static CPool* pool = new CPool;
  return *pool;
}

}  // namespace

unsigned ThreadCount() {
  static std::atomic<uint64_t> cachedGeneration{~0ull};
  static std::atomic<unsigned> cached{1};
  const uint64_t g = OptionsGeneration();
  if (cachedGeneration.load(std::memory_order_acquire) != g) {
    cached.store(ParseThreads(GetOption("threads")), std::memory_order_relaxed);
    cachedGeneration.store(g, std::memory_order_release);
  }
  return cached.load(std::memory_order_relaxed);
}

void ParallelFor(size_t count, size_t grain, const std::function<void(size_t, size_t)>& body) {
  if (count == 0) return;
  const unsigned threads = tl_inJob ? 1 : ThreadCount();
  if (grain == 0) grain = std::max<size_t>(1, count / (size_t(threads) * 8));
  if (threads <= 1 || count <= grain) {
    // One thread: the pieces in order, on the caller.
    for (size_t begin = 0; begin < count; begin += grain) body(begin, std::min(count, begin + grain));
    return;
  }
  Job job;
  job.body = &body;
  job.count = count;
  job.grain = grain;
  job.pieces = (count + grain - 1) / grain;
  job.helpersAllowed = unsigned(std::min<size_t>(threads - 1, job.pieces - 1));
  CPool& pool = Pool();
  pool.Reserve(threads - 1);
  pool.Post(&job);
  job.Work();
  {
    std::unique_lock<std::mutex> lock(job.doneLock);
    job.done.wait(lock, [&] { return job.finished.load(std::memory_order_acquire) == job.pieces; });
  }
  pool.Retire(&job);
  pool.WaitHelpers(&job);
  if (job.error) std::rethrow_exception(job.error);
}

}  // namespace pixavon
