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

 private:
  uint32_t m_state;
};

// The calling thread's generator.
void RandomSeed(uint32_t seed);
int RandomNext();  // 0 .. kRandomMax
// Seeds the calling thread's generator from the clock (nanoseconds since the
// epoch, folded into 32 bits).
void RandomSeedFromClock();
// A seed from the operating system's secure random source (the clock when that
// source cannot be read).
uint32_t RandomSecureSeed();

}  // namespace pixavon
