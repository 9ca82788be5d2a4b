// write-icon: turns pixel maps drawn in text into the window icon file.
//
//   write-icon OUT.ico MAP...
//
// Each map is one square image, one line of text per row, top row first, one character per pixel:
// '.' is transparent, and a hexadecimal digit 0-f is that index of the system's standard
// 16-colour palette (the table below). Lines starting with '#' are comments.
//
// The file holds the images in the order given: a directory entry for each, then each image as a
// device-independent bitmap with a 40-byte header, 4 bits per pixel, uncompressed, the standard
// palette, the colour rows bottom-up and then the 1-bit transparency mask (1 = transparent, with
// colour index 0 under it). Every row of either part is padded to four bytes.

#include "files.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tools::Bytes;

// 0xRRGGBB, in index order: black, maroon, green, olive, navy, purple, teal, silver, gray, red,
// lime, yellow, blue, fuchsia, aqua, white.
constexpr std::array<std::uint32_t, 16> standard_palette{
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

constexpr int transparent = -1;

struct Map {
    int size = 0;
    std::vector<int> pixels;  // palette index or `transparent`, row by row from the top
};

Map read_map(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot read");
    Map map;
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (rows == 0) map.size = static_cast<int>(line.size());
        if (static_cast<int>(line.size()) != map.size)
            throw std::runtime_error(path + ": row " + std::to_string(rows + 1) + " is not " +
                                     std::to_string(map.size) + " wide");
        for (char c : line) {
            if (c == '.') map.pixels.push_back(transparent);
            else if (c >= '0' && c <= '9') map.pixels.push_back(c - '0');
            else if (c >= 'a' && c <= 'f') map.pixels.push_back(c - 'a' + 10);
            else throw std::runtime_error(path + ": unknown pixel '" + std::string(1, c) + "'");
        }
        ++rows;
    }
    if (rows != map.size || map.size == 0 || map.size > 255)
        throw std::runtime_error(path + ": not a square map");
    return map;
}

void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

int padded(int bytes) { return (bytes + 3) / 4 * 4; }

Bytes bitmap(const Map& map) {
    const int n = map.size;
    const int colour_row = padded((n * 4 + 7) / 8);
    const int mask_row = padded((n + 7) / 8);
    Bytes b;
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(n));
    put32(b, static_cast<std::uint32_t>(2 * n));  // colour rows and mask rows together
    put16(b, 1);                                   // planes
    put16(b, 4);                                   // bits per pixel
    put32(b, 0);                                   // uncompressed
    put32(b, static_cast<std::uint32_t>((colour_row + mask_row) * n));
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);  // colours used: all 16
    put32(b, 0);  // colours important: all
    for (std::uint32_t c : standard_palette) {
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
        b.push_back(static_cast<std::uint8_t>(c >> 16));
        b.push_back(0);
    }
    const auto at = [&](int x, int y) { return map.pixels[static_cast<std::size_t>(y * n + x)]; };
    for (int y = n - 1; y >= 0; --y) {
        Bytes row(static_cast<std::size_t>(colour_row), 0);
        for (int x = 0; x < n; ++x) {
            const int index = at(x, y) == transparent ? 0 : at(x, y);
            row[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(x % 2 ? index : index << 4);
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    for (int y = n - 1; y >= 0; --y) {
        Bytes row(static_cast<std::size_t>(mask_row), 0);
        for (int x = 0; x < n; ++x)
            if (at(x, y) == transparent) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

Bytes icon_file(const std::vector<Map>& maps) {
    std::vector<Bytes> images;
    for (const Map& m : maps) images.push_back(bitmap(m));
    Bytes file;
    put16(file, 0);  // reserved
    put16(file, 1);  // an icon
    put16(file, static_cast<unsigned>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        file.push_back(static_cast<std::uint8_t>(maps[i].size));
        file.push_back(static_cast<std::uint8_t>(maps[i].size));
        file.push_back(16);  // colours
        file.push_back(0);   // reserved
        put16(file, 1);      // planes
        put16(file, 4);      // bits per pixel
        put32(file, static_cast<std::uint32_t>(images[i].size()));
        put32(file, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const Bytes& image : images) file.insert(file.end(), image.begin(), image.end());
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: write-icon OUT.ico MAP...\n");
        return 2;
    }
    try {
        std::vector<Map> maps;
        for (int i = 2; i < argc; ++i) maps.push_back(read_map(argv[i]));
        tools::write_file(argv[1], icon_file(maps));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "write-icon: %s\n", e.what());
        return 1;
    }
}
