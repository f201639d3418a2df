#include "platform/deadline.h"

#include "platform/policy.h"

namespace pixavon {

namespace {
thread_local std::shared_ptr<Deadline::State> t_current;
thread_local int t_depth = 0;
}  // namespace

Deadline CurrentDeadline() { return Deadline(t_current); }

CallDeadline::CallDeadline() {
  if (t_depth++ > 0) {
    m_outer = true;
    return;
  }
  Open(CurrentPolicy()->maxCallSeconds);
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
