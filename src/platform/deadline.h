// The time limit of one call (the policy's max_call_seconds).
//
// The call frame opens a CallDeadline for every member call; long loops ask
// between rows whether the time is up and stop with their failure value:
//
//   for (int y = 0; y < h; ++y) {
//     if (deadline.Passed()) return false;  // "time limit"
//
// where `deadline` is CurrentDeadline() taken once before the loop (a copy
// may be handed to worker threads). Passed() costs one clock read; without a
// limit it costs a comparison. When a loop stops for the time, the frame
// records the failure as ErrorCode::TimeLimit.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace pixavon {

class Deadline {
 public:
  Deadline() = default;
  // True (and the call marked as timed out) once the time is up.
  bool Passed() const {
    if (!m_state) return false;
    if (std::chrono::steady_clock::now() < m_state->end) return false;
    m_state->expired.store(true, std::memory_order_relaxed);
    return true;
  }
  bool Limited() const { return m_state != nullptr; }
  // When the time is up (none without a limit): for a wait on another process.
  std::optional<std::chrono::steady_clock::time_point> End() const {
    if (!m_state) return std::nullopt;
    return m_state->end;
  }

  struct State {
    std::chrono::steady_clock::time_point end;
    std::atomic<bool> expired{false};
  };
  explicit Deadline(std::shared_ptr<State> s) : m_state(std::move(s)) {}

 private:
  std::shared_ptr<State> m_state;
};

// The deadline of the call running on this thread (none outside a call).
Deadline CurrentDeadline();

// Opens the deadline of one call on this thread, from the policy; a call
// inside a call keeps the outer deadline.
class CallDeadline {
 public:
  CallDeadline();
  // An explicit limit in seconds (0: none), for tests and helpers.
  explicit CallDeadline(double seconds);
  ~CallDeadline();
  CallDeadline(const CallDeadline&) = delete;
  CallDeadline& operator=(const CallDeadline&) = delete;
  // Whether a loop stopped for the time during this call.
  bool Expired() const;

 private:
  void Open(double seconds);
  bool m_outer = false;
  std::shared_ptr<Deadline::State> m_state;
};

}  // namespace pixavon
