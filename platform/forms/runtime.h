// Run-time errors and the 16-bit integer arithmetic of the toolkit's language.
//
// No procedure of the program traps an error: raise_error throws RuntimeError, nothing in the
// program catches it, and the program's entry point ends the program with the message on stderr
// and a non-zero status. Tests catch it to look at it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace forms {

enum class ErrorNumber : int {
    InvalidCall = 5,         // "Invalid procedure call or argument"
    Overflow = 6,            // "Overflow"
    SubscriptOutOfRange = 9, // "Subscript out of range"
};

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const std::string& message);
    int number() const { return number_; }

private:
    int number_;
};

// The message as the program prints it when an error ends it, e.g. "Run-time error '6': Overflow".
std::string error_message(int number);

[[noreturn]] void raise_error(ErrorNumber number);

// 16-bit signed arithmetic with the overflow test of the language.
std::int16_t add16(std::int16_t a, std::int16_t b);
std::int16_t sub16(std::int16_t a, std::int16_t b);

// Conversion of a double to a 16-bit integer: rounded to the nearest integer, a half to the even
// neighbour, with the overflow test.
std::int16_t cint16(double value);

}  // namespace forms
