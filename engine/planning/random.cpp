/*
 * Seeds the generator and derives stream seeds through one mixer, which advances the counter
 * passed by reference and returns a scrambled copy, so repeated calls give new words.
 */
#include "engine/planning/random.h"

#include <chrono>
#include <random>

namespace tarvelon {

namespace {

std::uint64_t splitmix64(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace

void Random::reseed(std::uint64_t seed)
{
    // The mixer is one-to-one and the counter differs each time, so at most one word is zero; an
    // all-zero state would yield zeros forever.
    for (auto& word : s_)
        word = splitmix64(seed);
}

std::uint64_t streamSeed(std::uint64_t seed, std::uint64_t stream)
{
    // Two mixing rounds keep nearby seeds and nearby streams far apart.
    std::uint64_t state = seed;
    const std::uint64_t mixedSeed = splitmix64(state);
    state = mixedSeed ^ (stream * 0xd1b54a32d192ed03ULL);
    return splitmix64(state);
}

void Random::jump()
{
    static constexpr std::uint64_t Jump[] = {0x180ec6d33cfd0abaULL, 0xd5a61266f0c9392cULL,
                                             0xa9582618e03fc9aaULL, 0x39abdc4529b1661cULL};
    std::uint64_t t[4] = {0, 0, 0, 0};
    for (std::uint64_t word : Jump) {
        for (int b = 0; b < 64; ++b) {
            if (word & (std::uint64_t{1} << b)) {
                for (int i = 0; i < 4; ++i)
                    t[i] ^= s_[i];
            }
            // Step on clear bits too: bit b of word w picks the state after 64w + b steps.
            next();
        }
    }
    for (int i = 0; i < 4; ++i)
        s_[i] = t[i];
}

std::uint64_t freshSeed()
{
    std::random_device device;
    const auto ticks = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ ticks;
}

} // namespace tarvelon
