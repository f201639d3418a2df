#include "platform/deadline.h"

#include <cstdint>

#include "platform/options.h"
#include "platform/policy.h"

namespace pixavon {

namespace {
thread_local std::shared_ptr<Deadline::State> t_current;
thread_local int t_depth = 0;
}  // namespace

Deadline CurrentDeadline() { return Deadline(t_current); }

namespace {
// The policy's limit of one call, read again on a thread only when the
// options change: the policy sits behind a lock, which every call of every
// object would otherwise take.
double CallLimitSeconds() {
  thread_local uint64_t generation = UINT64_MAX;
  thread_local double seconds = 0;
  const uint64_t now = OptionsGeneration();
  if (now != generation) {
    seconds = CurrentPolicy()->maxCallSeconds;
    generation = now;
  }
  return seconds;
}
}  // namespace

CallDeadline::CallDeadline() {
  if (t_depth++ > 0) {
    m_outer = true;
    return;
  }
  Open(CallLimitSeconds());
}

CallDeadline::CallDeadline(double seconds) {
  if (t_depth++ > 0) {
    m_outer = true;
    return;
  }
  Open(seconds);
}

void CallDeadline::Open(double seconds) {
  if (seconds <= 0) return;
  m_state = std::make_shared<Deadline::State>();
  m_state->end = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(seconds));
  t_current = m_state;
}

CallDeadline::~CallDeadline() {
  --t_depth;
  if (!m_outer) t_current.reset();
}

bool CallDeadline::Expired() const {
  if (m_outer) return t_current && t_current->expired.load(std::memory_order_relaxed);
  return m_state && m_state->expired.load(std::memory_order_relaxed);
}

}  // namespace pixavon
