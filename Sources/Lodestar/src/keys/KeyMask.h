#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace LodestarKeys {

// Keeps a key out of the library's plain text: each byte XOR 42, at compile time.
inline constexpr char kMask = 42;

template <std::size_t N> constexpr std::array<char, N - 1> Mask(const char (&aText)[N])
{
    std::array<char, N - 1> masked{};
    for (std::size_t i = 0; i + 1 < N; ++i)
        masked[i] = static_cast<char>(aText[i] ^ kMask);
    return masked;
}

template <std::size_t N> std::string Unmask(const std::array<char, N>& aMasked)
{
    std::string text(N, '\0');
    for (std::size_t i = 0; i < N; ++i)
        text[i] = static_cast<char>(aMasked[i] ^ kMask);
    return text;
}

} // namespace LodestarKeys
