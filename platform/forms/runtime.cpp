/*
 * Computes 16-bit results in a wider type, tests the range, and only then narrows; a result that
 * doesn't fit leaves through raise_error as a RuntimeError.
 */
#include "platform/forms/runtime.h"

#include <cmath>

namespace forms {

RuntimeError::RuntimeError(int number, const std::string& message)
    : std::runtime_error(message), number_(number) {}

std::string error_message(int number) {
    const char* text = "Application-defined or object-defined error";
    switch (number) {
    case 5: text = "Invalid procedure call or argument"; break;
    case 6: text = "Overflow"; break;
    case 9: text = "Subscript out of range"; break;
    default: break;
    }
    return "Run-time error '" + std::to_string(number) + "': " + text;
}

void raise_error(ErrorNumber number) {
    const int n = static_cast<int>(number);
    throw RuntimeError(n, error_message(n));
}

namespace {
std::int16_t narrow16(std::int32_t v) {
    if (v < INT16_MIN || v > INT16_MAX) raise_error(ErrorNumber::Overflow);
    return static_cast<std::int16_t>(v);
}
}  // namespace

// The sum is formed in 32 bits, so 32767 + 1 reaches narrow16 as 32768 and raises Overflow.
std::int16_t add16(std::int16_t a, std::int16_t b) { return narrow16(std::int32_t{a} + b); }
std::int16_t sub16(std::int16_t a, std::int16_t b) { return narrow16(std::int32_t{a} - b); }

std::int16_t cint16(double value) {
    // nearbyint rounds in the current mode, which is round-half-even unless changed; the program
    // never changes it.
    const double r = std::nearbyint(value);
    // Tested after rounding: 32767.5 becomes 32768 and overflows, while -32768.5 becomes -32768
    // and fits. The negated form also rejects NaN, which fails both comparisons.
    if (!(r >= INT16_MIN && r <= INT16_MAX)) raise_error(ErrorNumber::Overflow);
    return static_cast<std::int16_t>(r);
}

}  // namespace forms
