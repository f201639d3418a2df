// The component's pseudo-random numbers: a small linear congruential
// generator with outputs 0 to 32767, the range the random filters and the
// captcha draw from.
//
// Every thread has its own generator state, so objects used on different
// threads never share (or race on) it. The random filters seed it from the
// clock at the start of every call; the clock is read in nanoseconds so that
// two calls in the same second still draw different numbers. The captcha
// seeds it from the operating system's secure source instead.
#pragma once

#include <cstdint>

namespace pixavon {

inline constexpr int kRandomMax = 32767;

// One generator: state' = state * 214013 + 2531011 (mod 2^32); the output is
// bits 16 to 30 of the new state.
class CRandomGenerator {
 public:
  explicit CRandomGenerator(uint32_t seed = 1) : m_state(seed) {}
  void Seed(uint32_t seed) { m_state = seed; }
  int Next() {
    m_state = m_state * 214013u + 2531011u;
    return int((m_state >> 16) & 0x7FFF);
  }
  // Skips `steps` outputs at once (the state `steps` calls of Next later), so
  // that the numbers of a row can be drawn without drawing every row before it.
  void Advance(uint64_t steps) {
    uint32_t mul = 1, add = 0;                       // the map of the steps so far
    uint32_t stepMul = 214013u, stepAdd = 2531011u;  // the map of 2^i steps
    for (; steps; steps >>= 1) {
      if (steps & 1) mul *= stepMul, add = add * stepMul + stepAdd;
      stepAdd = stepAdd * stepMul + stepAdd;
      stepMul *= stepMul;
    }
    m_state = m_state * mul + add;
  }

 private:
  uint32_t m_state;
};

// The calling thread's generator.
void RandomSeed(uint32_t seed);
int RandomNext();  // 0 .. kRandomMax
// The calling thread's generator itself: a loop may copy it, advance copies for
// its rows and advance it past everything drawn.
CRandomGenerator& ThreadRandomGenerator();
// Seeds the calling thread's generator from the clock (nanoseconds since the
// epoch, folded into 32 bits).
void RandomSeedFromClock();
// For tests: from now on RandomSeedFromClock on the calling thread seeds with
// `seed` instead of the clock (0: the clock again), so that a random filter's
// bytes can be compared between runs.
void FixClockSeedForTesting(uint32_t seed);
// A seed from the operating system's secure random source (the clock when that
// source cannot be read).
uint32_t RandomSecureSeed();

}  // namespace pixavon
