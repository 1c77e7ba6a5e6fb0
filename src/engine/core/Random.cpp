/*
 * One process-wide state feeds the integer and float draws alike, so each draw shifts what later
 * calls return, whichever function makes it. Seeding replaces the whole state; freshSeed only
 * supplies a number and leaves the sequence alone.
 */
#include "engine/core/Random.h"

#include <random>

namespace engine {

namespace {

struct State {
    std::uint64_t seed = 0;
    std::uint64_t s[4] = {};
};

std::uint64_t splitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Spreads one seed over four words; left all zero, the state would yield zeros forever.
void fill(State& st, std::uint64_t seed) {
    st.seed = seed;
    std::uint64_t x = seed;
    for (auto& w : st.s)
        w = splitMix(x);
}

// Built on first use, so draws before any seeding follow seed 0.
State& state() {
    static State st = [] {
        State s;
        fill(s, 0);
        return s;
    }();
    return st;
}

std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

} // namespace

void Random::seed(std::uint64_t s) {
    fill(state(), s);
}

std::uint64_t Random::seedValue() {
    return state().seed;
}

std::uint64_t Random::freshSeed() {
    std::random_device rd;
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

std::uint64_t Random::next() {
    auto& s = state().s;
    const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
    // Taken before s[1] changes below, since the step needs its old value.
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Widened first because hi - lo can overflow int. For range(0, 10) the span is 10 and
    // UINT64_MAX % 10 is 5, so the six highest draws are rejected.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    // Draws past the last whole multiple of the span are thrown back, so every value is equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t x = next();
    while (x >= limit)
        x = next();
    return static_cast<int>(lo + static_cast<std::int64_t>(x % span));
}

float Random::value() {
    // 24 bits: every float of the form k / 2^24, 0 and 1 included.
    return static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float lo, float hi) {
    return lo + (hi - lo) * value();
}

} // namespace engine
