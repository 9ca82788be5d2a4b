// Reading and writing whole files, for the picture tools.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools {

using Bytes = std::vector<std::uint8_t>;

// An empty file gives an empty vector; the error leaves out the path, which the caller has to add.
inline Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read");
    // Stream buffer iterators take every byte, whitespace included.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One check covers a failed open, a failed write and bytes still buffered, whose loss the
    // destructor would not report.
    if (!out.flush()) throw std::runtime_error(path + ": cannot write");
}

}  // namespace tools
