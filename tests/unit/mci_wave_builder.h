// Wave files made byte by byte, well-formed or not, for the tests of the wave reader and device.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace wavetest {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 2; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void put(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// The body of a "fmt " chunk; the block align follows from the samples unless given.
inline Bytes fmt(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits,
                 std::optional<std::uint32_t> block_align = {}) {
    const std::uint32_t align = block_align.value_or(channels * bits / 8);
    Bytes b;
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * align);
    put16(b, align);
    put16(b, bits);
    return b;
}

// The body of a WAVE_FORMAT_EXTENSIBLE "fmt " chunk whose sub-format has the tag `sub_tag`.
inline Bytes fmt_extensible(std::uint32_t channels, std::uint32_t rate, std::uint32_t bits,
                            std::uint32_t sub_tag = 1, std::uint32_t valid_bits = 0) {
    Bytes b = fmt(0xFFFE, channels, rate, bits);
    put16(b, 22);
    put16(b, valid_bits != 0 ? valid_bits : bits);
    put32(b, channels == 2 ? 3 : 4);  // front left and right, or front centre
    put16(b, sub_tag);
    put(b, {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    return b;
}

// A chunk: id, size, body and, after a body of odd size, the pad byte. A declared size other than
// the body's makes a broken chunk, written without a pad.
inline Bytes chunk(const char (&id)[5], const Bytes& body, std::optional<std::uint32_t> declared = {}) {
    Bytes b(id, id + 4);
    put32(b, declared.value_or(static_cast<std::uint32_t>(body.size())));
    put(b, body);
    if (!declared && body.size() % 2 == 1) b.push_back(0);
    return b;
}

// A RIFF WAVE file of these chunks.
inline Bytes riff(std::initializer_list<Bytes> chunks) {
    Bytes body;
    for (const Bytes& c : chunks) put(body, c);
    Bytes b{'R', 'I', 'F', 'F'};
    put32(b, static_cast<std::uint32_t>(body.size() + 4));
    put(b, {'W', 'A', 'V', 'E'});
    put(b, body);
    return b;
}

// n bytes counting up from `first`, wrapping: samples whose place in the file can be told apart.
inline Bytes ramp(std::size_t n, std::uint8_t first = 0) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + i * 7 + i / 256);
    return b;
}

}  // namespace wavetest
