// Random: the game's one source of random numbers (seedable for tests).
#pragma once
#include <cstdint>

namespace engine {

/// A uniformly distributed 32-bit value; callers take it modulo their choices.
uint32_t random32();
/// Restarts the sequence; the same seed gives the same numbers.
void seedRandom(uint64_t seed);

}  // namespace engine
