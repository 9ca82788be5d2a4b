// write-gif: turns an opaque picture of few colours into a stored GIF.
//
//   write-gif IN.png OUT.gif TABLE_SIZE
//
// The picture must already hold no more than TABLE_SIZE distinct colours (a quantiser makes it so)
// and no transparent pixel. The GIF written has exactly this form, and nothing else:
//   "GIF89a"; a logical screen of the picture's size; a global colour table of TABLE_SIZE entries
//   (8, 16, 32, 64, 128 or 256) whose bit count is also the colour resolution and the LZW minimum
//   code size; sort flag clear, background index 0, aspect 0; one interlaced image at 0,0 of the
//   full size without a local table; image data in sub-blocks of 255 bytes but the last, which is
//   shorter; no extension block; the trailer as the last byte.
// Index 0 is the colour that most of the picture's border has (its ground); the other colours
// follow by how often they occur, and entries past the last colour are black.

#include <stb_image.h>

#include "files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using tools::Bytes;
using Rgb = std::uint32_t;  // 0x00RRGGBB

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
};

Image read_png(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> data(stbi_load(path.c_str(), &w, &h, &channels, 4),
                                                   stbi_image_free);
    if (!data) throw std::runtime_error(path + ": " + stbi_failure_reason());
    Image image{w, h, {}};
    image.pixels.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * static_cast<std::size_t>(h); ++i) {
        const stbi_uc* p = data.get() + 4 * i;
        if (p[3] != 255) throw std::runtime_error(path + ": has transparent pixels");
        image.pixels.push_back(Rgb{p[0]} << 16 | Rgb{p[1]} << 8 | Rgb{p[2]});
    }
    return image;
}

// The palette: the ground first, then the other colours by falling count.
std::vector<Rgb> make_palette(const Image& image, std::size_t table_size) {
    std::map<Rgb, std::size_t> count;
    for (Rgb c : image.pixels) ++count[c];
    if (count.size() > table_size)
        throw std::runtime_error("the picture has " + std::to_string(count.size()) +
                                 " colours, more than the table's " + std::to_string(table_size));

    std::map<Rgb, std::size_t> border;
    const auto at = [&](int x, int y) { return image.pixels[static_cast<std::size_t>(y * image.width + x)]; };
    for (int x = 0; x < image.width; ++x) ++border[at(x, 0)], ++border[at(x, image.height - 1)];
    for (int y = 0; y < image.height; ++y) ++border[at(0, y)], ++border[at(image.width - 1, y)];
    const Rgb ground = std::max_element(border.begin(), border.end(), [](auto& a, auto& b) {
                           return a.second < b.second;
                       })->first;

    std::vector<std::pair<Rgb, std::size_t>> rest;
    for (auto& [colour, n] : count)
        if (colour != ground) rest.emplace_back(colour, n);
    std::stable_sort(rest.begin(), rest.end(), [](auto& a, auto& b) { return a.second > b.second; });

    std::vector<Rgb> palette{ground};
    for (auto& entry : rest) palette.push_back(entry.first);
    palette.resize(table_size, 0);
    return palette;
}

// The rows in the order an interlaced GIF stores them: every 8th from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
std::vector<int> interlaced_rows(int height) {
    std::vector<int> rows;
    constexpr std::array<std::pair<int, int>, 4> passes{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (auto [start, step] : passes)
        for (int y = start; y < height; y += step) rows.push_back(y);
    return rows;
}

// Packs variable-width codes, least significant bit first.
class BitWriter {
public:
    void put(unsigned code, int width) {
        buffer_ |= static_cast<std::uint64_t>(code) << filled_;
        filled_ += width;
        while (filled_ >= 8) {
            bytes_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
            buffer_ >>= 8;
            filled_ -= 8;
        }
    }
    Bytes finish() {
        if (filled_ > 0) bytes_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
        buffer_ = 0;
        filled_ = 0;
        return std::move(bytes_);
    }

private:
    Bytes bytes_;
    std::uint64_t buffer_ = 0;
    int filled_ = 0;
};

int bit_length(unsigned v) {
    int n = 0;
    while (v) ++n, v >>= 1;
    return n;
}

// GIF's LZW. The width of each code is the one the decoder will read it with: the decoder adds
// its table entry one code later than the encoder, so it reads a code with the width that fits
// the encoder's last entry but one. When the table is full a clear code starts it afresh.
// `extra_clears` clear codes go before the end code; they change nothing but the length.
Bytes lzw_encode(const std::vector<std::uint8_t>& indices, int min_code_size, int extra_clears) {
    constexpr unsigned max_codes = 4096;
    const unsigned clear = 1u << min_code_size;
    const unsigned end = clear + 1;
    std::vector<std::uint16_t> table(max_codes * 256, 0);  // (prefix, index) -> code; 0 is none
    unsigned next = end + 1;
    const auto width = [&](unsigned free_code) { return std::min(12, bit_length(free_code)); };

    BitWriter out;
    out.put(clear, min_code_size + 1);
    unsigned prefix = indices.front();
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const unsigned k = indices[i];
        const std::uint16_t code = table[prefix * 256 + k];
        if (code != 0) {
            prefix = code;
            continue;
        }
        out.put(prefix, width(next - 1));
        table[prefix * 256 + k] = static_cast<std::uint16_t>(next++);
        if (next == max_codes) {
            out.put(clear, width(next - 1));
            std::fill(table.begin(), table.end(), 0);
            next = end + 1;
        }
        prefix = k;
    }
    out.put(prefix, width(next - 1));
    for (int i = 0; i < extra_clears; ++i) {
        out.put(clear, width(next));
        next = end + 1;
    }
    out.put(end, width(next));
    return out.finish();
}

void put16(Bytes& b, int v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

Bytes write_gif(const Image& image, std::size_t table_size) {
    const int bits = bit_length(static_cast<unsigned>(table_size)) - 1;
    if (table_size < 8 || table_size > 256 || (std::size_t{1} << bits) != table_size)
        throw std::runtime_error("table size must be a power of two from 8 to 256");
    if (image.width > 0xFFFF || image.height > 0xFFFF) throw std::runtime_error("picture too large");

    const std::vector<Rgb> palette = make_palette(image, table_size);
    std::map<Rgb, std::uint8_t> index_of;
    for (std::size_t i = palette.size(); i-- > 0;) index_of[palette[i]] = static_cast<std::uint8_t>(i);

    std::vector<std::uint8_t> indices;
    indices.reserve(image.pixels.size());
    for (int y : interlaced_rows(image.height))
        for (int x = 0; x < image.width; ++x)
            indices.push_back(index_of.at(image.pixels[static_cast<std::size_t>(y * image.width + x)]));

    // A data length that is a whole number of sub-blocks would make the last one full.
    Bytes data;
    for (int extra = 0; data.empty() || data.size() % 255 == 0; ++extra)
        data = lzw_encode(indices, bits, extra);

    Bytes gif{'G', 'I', 'F', '8', '9', 'a'};
    put16(gif, image.width);
    put16(gif, image.height);
    gif.push_back(static_cast<std::uint8_t>(0x80 | (bits - 1) << 4 | (bits - 1)));
    gif.push_back(0);  // background colour index
    gif.push_back(0);  // pixel aspect ratio
    for (Rgb c : palette) {
        gif.push_back(static_cast<std::uint8_t>(c >> 16));
        gif.push_back(static_cast<std::uint8_t>(c >> 8));
        gif.push_back(static_cast<std::uint8_t>(c));
    }
    gif.push_back(0x2C);
    put16(gif, 0);
    put16(gif, 0);
    put16(gif, image.width);
    put16(gif, image.height);
    gif.push_back(0x40);  // interlaced, no local colour table
    gif.push_back(static_cast<std::uint8_t>(bits));
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        gif.push_back(static_cast<std::uint8_t>(n));
        gif.insert(gif.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    gif.push_back(0);     // end of the image data
    gif.push_back(0x3B);  // trailer
    return gif;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: write-gif IN.png OUT.gif TABLE_SIZE\n");
        return 2;
    }
    try {
        const Image image = read_png(argv[1]);
        tools::write_file(argv[2], write_gif(image, std::stoul(argv[3])));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "write-gif: %s: %s\n", argv[1], e.what());
        return 1;
    }
}
