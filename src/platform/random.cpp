/*
 * Keeps one generator and one test seed per thread, so seeding and drawing on one thread never
 * touch another thread's state; each seeding call picks the fixed test seed, the clock or
 * getrandom, and RandomNext draws on from whatever state that left.
 */
#include "platform/random.h"

#include <sys/random.h>

#include <chrono>

namespace pixavon {

namespace {
thread_local CRandomGenerator tGenerator;
thread_local uint32_t tFixedSeed = 0;

uint32_t ClockSeed() {
  auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  uint64_t v = uint64_t(ns);
  // Fold all 64 bits in, so nanoseconds and seconds both change the seed.
  v ^= v >> 33;
  v *= 0xFF51AFD7ED558CCDull;
  v ^= v >> 33;
  return uint32_t(v);
}
}  // namespace

void RandomSeed(uint32_t seed) { tGenerator.Seed(seed); }
int RandomNext() { return tGenerator.Next(); }
CRandomGenerator& ThreadRandomGenerator() { return tGenerator; }
void RandomSeedFromClock() { tGenerator.Seed(tFixedSeed ? tFixedSeed : ClockSeed()); }
void FixClockSeedForTesting(uint32_t seed) { tFixedSeed = seed; }

uint32_t RandomSecureSeed() {
  uint32_t seed = 0;
  // Anything but the full four bytes, including -1 on failure, falls back to the clock seed.
  if (getrandom(&seed, sizeof seed, 0) == ssize_t(sizeof seed)) return seed;
  return ClockSeed();
}

}  // namespace pixavon
