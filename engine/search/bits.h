#pragma once

#include <array>
#include <bit>
#include <cstdint>

// Processors since about 2013 count and deposit bits in one instruction each;
// the build targets the plain x86-64 set, so the fast fill compiles a second
// copy of its inner loop for them and picks one at run time. GCC on x86-64
// only; elsewhere the portable words below are all there is.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define TARVELON_BIT_INSTRUCTIONS 1
#include <immintrin.h>
#else
#define TARVELON_BIT_INSTRUCTIONS 0
#endif

namespace tarvelon {

enum class BitInstructions {
    Portable,  // plain integer arithmetic
    Processor, // the processor's own bit counting and depositing, when it has them
};

namespace detail {

// Position of the set bit of each rank in each byte value.
inline constexpr auto SelectInByte = [] {
    std::array<std::array<std::uint8_t, 256>, 8> table{};
    for (int value = 0; value < 256; ++value) {
        int rank = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (value & (1 << bit))
                table[static_cast<std::size_t>(rank++)][static_cast<std::size_t>(value)] = static_cast<std::uint8_t>(bit);
        }
    }
    return table;
}();

} // namespace detail

// Counting and selecting set bits with plain integer arithmetic.
struct PortableBits {
    // Set bits in a word, by sums of bit fields (the library's own call walks a table).
    static int count(std::uint64_t word)
    {
        word -= (word >> 1) & 0x5555555555555555ULL;
        word = (word & 0x3333333333333333ULL) + ((word >> 2) & 0x3333333333333333ULL);
        word = (word + (word >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
        return static_cast<int>((word * 0x0101010101010101ULL) >> 56);
    }

    // Index of the set bit of rank `rank` (from 0, lowest first); `rank` must
    // be below count(word). Finds the byte from running byte counts, then
    // looks the bit up, without a loop.
    static int select(std::uint64_t word, int rank)
    {
        constexpr std::uint64_t Ones = 0x0101010101010101ULL;
        constexpr std::uint64_t Highs = 0x8080808080808080ULL;
        std::uint64_t counts = word - ((word >> 1) & 0x5555555555555555ULL);
        counts = (counts & 0x3333333333333333ULL) + ((counts >> 2) & 0x3333333333333333ULL);
        counts = (counts + (counts >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
        const std::uint64_t upTo = counts * Ones; // byte i: set bits in bytes 0..i
        const auto wanted = static_cast<std::uint64_t>(rank) + 1;
        // High bit of byte i set where bytes 0..i hold more than `rank` bits; no borrow crosses bytes.
        const std::uint64_t past = ((upTo | Highs) - wanted * Ones) & Highs;
        const int byte = 8 - static_cast<int>(((past >> 7) * Ones) >> 56);
        const int before = static_cast<int>(((upTo << 8) >> (8 * byte)) & 0xff);
        const auto byteValue = static_cast<std::size_t>((word >> (8 * byte)) & 0xff);
        return 8 * byte + detail::SelectInByte[static_cast<std::size_t>(rank - before)][byteValue];
    }
};

#if TARVELON_BIT_INSTRUCTIONS
// For the functions that use ProcessorBits: compiled for the instructions, with
// everything they call folded in, so that the instructions reach the inner loops.
#define TARVELON_PROCESSOR_CODE __attribute__((target("popcnt,bmi,bmi2"), flatten))

// The same with POPCNT and BMI2's PDEP. Only code compiled for those
// instructions may call these, and only on a processor that has them.
struct ProcessorBits {
    __attribute__((target("popcnt,bmi,bmi2"))) static int count(std::uint64_t word)
    {
        return static_cast<int>(__builtin_popcountll(word));
    }

    __attribute__((target("popcnt,bmi,bmi2"))) static int select(std::uint64_t word, int rank)
    {
        return static_cast<int>(__builtin_ctzll(_pdep_u64(std::uint64_t{1} << rank, word)));
    }
};

// Whether this processor has the instructions, and does PDEP in hardware
// (the first two AMD Zen generations take dozens of cycles for it).
inline bool processorBitsWorthUsing()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi2") && !__builtin_cpu_is("znver1")
           && !__builtin_cpu_is("znver2");
}
#endif

} // namespace tarvelon
