#pragma once

#include <cstdint>

namespace tarvelon {

// xoshiro256**: fast, small state, and independent streams by jump(),
// which parallel searches use to give each worker its own sequence.
class Random {
public:
    explicit Random(std::uint64_t seed = 0) { reseed(seed); }

    void reseed(std::uint64_t seed);

    // Inline: the fast fills call it a few times per seat.
    std::uint64_t next()
    {
        const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

    // Uniform in 0..n-1 without modulo bias (Lemire's method); n must be positive.
    std::uint32_t below(std::uint32_t n)
    {
        std::uint64_t m = static_cast<std::uint64_t>(static_cast<std::uint32_t>(next() >> 32)) * n;
        auto low = static_cast<std::uint32_t>(m);
        if (low < n) {
            const std::uint32_t threshold = -n % n;
            while (low < threshold) {
                m = static_cast<std::uint64_t>(static_cast<std::uint32_t>(next() >> 32)) * n;
                low = static_cast<std::uint32_t>(m);
            }
        }
        return static_cast<std::uint32_t>(m >> 32);
    }

    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    // Advances by 2^128 draws: streams started by successive jumps never overlap.
    void jump();

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::uint64_t s_[4];
};

// A seed that differs between runs: the system's entropy mixed with the clock.
std::uint64_t freshSeed();

// The seed of stream `stream` of a run seeded with `seed`. A parallel search
// gives every block of tries its own stream, so which thread makes a grid
// does not change the grid.
std::uint64_t streamSeed(std::uint64_t seed, std::uint64_t stream);

} // namespace tarvelon
