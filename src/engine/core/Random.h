#pragma once
// The one random source of the game. Every draw of game code (loading times, hints...) comes from here,
// so a run started with the same seed (`--seed N`) and the same input replays exactly. The generator is
// our own (SplitMix64 feeding xoshiro256**) and so are the mappings to ranges, so a seed gives the same
// draws on every standard library.
#include <cstdint>

namespace engine {

class Random {
  public:
    /// @brief Restarts the sequence from a seed.
    static void seed(std::uint64_t s);
    /// @brief The seed the sequence was last started from.
    static std::uint64_t seedValue();
    /// @brief A seed from the operating system's entropy, for runs without `--seed`.
    static std::uint64_t freshSeed();
    /// @brief Next 64 random bits.
    static std::uint64_t next();
    /// @brief A whole number from lo inclusive to hi exclusive; lo when hi <= lo (nothing to draw from).
    static int range(int lo, int hi);
    /// @brief A number from lo to hi inclusive.
    static float range(float lo, float hi);
    /// @brief A number from 0 to 1 inclusive.
    static float value();
};

} // namespace engine
