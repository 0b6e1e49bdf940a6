#include "engine/base/Random.h"

#include <random>

namespace engine {
namespace {
// One generator for the process, like the platform call it replaces. Seeded
// from the clock-free random device unless a test or the monkey runner seeds it.
std::mt19937& generator() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}
}  // namespace

uint32_t random32() { return static_cast<uint32_t>(generator()()); }

void seedRandom(uint64_t seed) { generator().seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32))); }

}  // namespace engine
