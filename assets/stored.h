// The stored pictures of the window description, built into the executable.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace assets {

// The bytes of a stored file, by its name (e.g. "Form1/Mainpic.gif"); throws std::out_of_range
// for a name that isn't stored.
std::span<const std::uint8_t> stored_file(std::string_view name);

}  // namespace assets
