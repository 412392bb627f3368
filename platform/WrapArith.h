// Fixed-width arithmetic that wraps around, as the program's 16- and 32-bit registers do.
// Every place that relies on wrap-around says so by calling one of these; they compute on
// unsigned types, so the wrap is defined behaviour.
#pragma once

#include <cstdint>

constexpr std::int32_t Wrap32Add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t Wrap32Sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t Wrap32Neg(std::int32_t a) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
}

// How far a 32-bit counter that wraps (such as the millisecond tick count) has moved from
// `since` to `now`.
constexpr std::uint32_t Wrap32Distance(std::uint32_t since, std::uint32_t now) {
    return now - since;
}

// The low 16 bits of a value, as a signed 16-bit number.
constexpr std::int16_t Wrap16(std::int32_t a) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(a)));
}
constexpr std::int16_t Wrap16Add(std::int16_t a, std::int16_t b) {
    return Wrap16(a + b);
}
constexpr std::int16_t Wrap16Sub(std::int16_t a, std::int16_t b) {
    return Wrap16(a - b);
}

// The next value of a 16-bit unsigned counter, 65535 going on to 0 (the packet sequence
// counters of both ends of a link wrap alike).
constexpr std::uint16_t WrapU16Next(std::uint16_t counter) {
    return static_cast<std::uint16_t>(counter + 1u);
}
