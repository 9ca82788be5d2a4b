// A variant value as the toolkit passes it around: empty, a 16- or 32-bit signed integer, a
// boolean (true is -1, all bits set) or a string.
#pragma once

#include <cstdint>
#include <string>

namespace forms {

// The type tags are the ones the automation interface uses, so a log of property assignments
// reads the same as it would on the original platform.
enum class VarType : std::uint16_t { Empty = 0, I2 = 2, I4 = 3, BStr = 8, Bool = 11 };

class Variant {
public:
    Variant() = default;

    static Variant i2(std::int16_t v) { return Variant(VarType::I2, v, {}); }
    static Variant i4(std::int32_t v) { return Variant(VarType::I4, v, {}); }
    static Variant boolean(bool v) { return Variant(VarType::Bool, v ? -1 : 0, {}); }
    static Variant bstr(std::string v) { return Variant(VarType::BStr, 0, std::move(v)); }

    VarType type() const { return type_; }
    bool is_empty() const { return type_ == VarType::Empty; }
    // The integer value of an I2, I4 or Bool (-1 or 0); 0 for the others.
    std::int32_t integer() const { return number_; }
    const std::string& text() const { return text_; }

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    Variant(VarType t, std::int32_t n, std::string s) : type_(t), number_(n), text_(std::move(s)) {}

    VarType type_ = VarType::Empty;
    std::int32_t number_ = 0;
    std::string text_;
};

}  // namespace forms
