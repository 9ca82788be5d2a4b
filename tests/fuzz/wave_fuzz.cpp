// The wave reader on whatever bytes the fuzzer makes up. Beyond not reading out of bounds (the
// sanitizers watch that), what it keeps must hold together: a playable format, whole blocks,
// samples that are a stretch of the input, and a reason whenever it refuses.
#include "platform/mci/mci.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::span<const std::uint8_t> input(bytes, size);
    std::string why;
    const auto wave = mci::parse_wave(input, &why);
    if (!wave) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    const mci::AudioFormat& f = wave->format;
    const bool playable = (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) && f.rate > 0;
    if (!playable || wave->data.size() % static_cast<std::size_t>(f.block_align()) != 0) __builtin_trap();
    if (wave->data.size() + 12 + 8 + 8 + 16 > size) __builtin_trap();  // header, two chunks, format
    if (std::search(input.begin() + 20, input.end(), wave->data.begin(), wave->data.end()) == input.end() &&
        !wave->data.empty())
        __builtin_trap();
    return 0;
}
