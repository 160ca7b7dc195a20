// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// The stored encoder image "mp22.dll" keeps its first bytes scrambled: each is multiplied
// by an odd factor modulo 256. Plain C++ only, so the build-time tool that prepares the
// stored image shares it with the program that unscrambles it.
namespace EncoderImage
{

inline constexpr std::size_t kScrambledLength = 10240;

// The program multiplies by this factor to unscramble; odd, so every byte value maps back.
inline constexpr std::uint8_t kUnscrambleFactor = 0x9D;

// The multiplicative inverse of an odd byte modulo 256.
constexpr std::uint8_t inverseFactor(std::uint8_t factor)
{
    std::uint8_t inverse = 1;
    while (static_cast<std::uint8_t>(inverse * factor) != 1)
        inverse += 2;
    return inverse;
}

inline constexpr std::uint8_t kScrambleFactor = inverseFactor(kUnscrambleFactor);
static_assert(kUnscrambleFactor % 2 == 1, "the factor must be odd to be reversible");
static_assert(static_cast<std::uint8_t>(kScrambleFactor * kUnscrambleFactor) == 1);

inline void multiplyHead(unsigned char* bytes, std::size_t size, std::uint8_t factor)
{
    const std::size_t head = size < kScrambledLength ? size : kScrambledLength;
    for (std::size_t i = 0; i < head; ++i)
        bytes[i] = static_cast<unsigned char>(bytes[i] * factor);
}

// What the build does to the real encoder to store it.
inline void scramble(unsigned char* bytes, std::size_t size)
{
    multiplyHead(bytes, size, kScrambleFactor);
}

// What start-up does to the stored image to get a usable work copy.
inline void unscramble(unsigned char* bytes, std::size_t size)
{
    multiplyHead(bytes, size, kUnscrambleFactor);
}

} // namespace EncoderImage
