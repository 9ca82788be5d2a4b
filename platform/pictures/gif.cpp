// The GIF decoder: GIF87a and GIF89a, the first image of the file, kept as its colour table and one
// index per pixel.
//
// The picture has the size of the logical screen. The first image is placed on it at its own
// left and top, cut at the screen's edges; the screen around it takes the background colour
// index. The image's local colour table, if it has one, is the picture's palette; otherwise the
// global one is. Extension blocks (graphic control, comment, plain text, application) are read
// over and have no effect, so a transparent colour index shows as its colour. Every read is
// checked against the end of the bytes and every LZW code against the code table: a broken file
// throws DecodeError.
#include "platform/pictures/picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

namespace pictures {

namespace {

[[noreturn]] void fail(const std::string& why) { throw DecodeError("GIF: " + why); }

// Reads the file front to back; running past its end throws.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t u8() { return take(1)[0]; }
    std::uint16_t u16() {
        const auto b = take(2);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    std::span<const std::uint8_t> take(std::size_t n) {
        if (bytes_.size() - pos_ < n) fail("the file ends early");
        const auto part = bytes_.subspan(pos_, n);
        pos_ += n;
        return part;
    }

    // A chain of data sub-blocks, each a length byte and that many bytes, up to the empty one.
    void skip_sub_blocks() {
        while (const std::uint8_t n = u8()) take(n);
    }
    std::vector<std::uint8_t> read_sub_blocks() {
        std::vector<std::uint8_t> data;
        while (const std::uint8_t n = u8()) {
            const auto block = take(n);
            data.insert(data.end(), block.begin(), block.end());
        }
        return data;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// A colour table of 2 << (packed & 7) entries of red, green and blue.
std::vector<Argb> read_colour_table(Reader& in, std::uint8_t packed) {
    const std::size_t n = std::size_t{2} << (packed & 7);
    const auto rgb = in.take(3 * n);
    std::vector<Argb> table(n);
    for (std::size_t i = 0; i < n; ++i) {
        table[i] =
            0xFF000000u | Argb{rgb[3 * i]} << 16 | Argb{rgb[3 * i + 1]} << 8 | Argb{rgb[3 * i + 2]};
    }
    return table;
}

// The codes of the image data, least significant bit first.
class CodeReader {
public:
    explicit CodeReader(std::span<const std::uint8_t> data) : data_(data) {}

    // The next code of `width` bits (at most 12); false once the data has run out.
    bool read(int width, unsigned& code) {
        while (bit_count_ < width) {
            if (pos_ == data_.size()) return false;
            bits_ |= std::uint32_t{data_[pos_++]} << bit_count_;
            bit_count_ += 8;
        }
        code = bits_ & ((1u << width) - 1);
        bits_ >>= width;
        bit_count_ -= width;
        return true;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    std::uint32_t bits_ = 0;
    int bit_count_ = 0;
};

// Expands the LZW image data into exactly out.size() indices, each below `colours`. Data past the
// last pixel is ignored; data that ends, or an end code that comes, before it throws.
//
// Every string in the code table is one already written to `out`, or the one just written with
// one more index after it, so an entry is kept as the place and length of such a copy.
void decompress(std::span<const std::uint8_t> data, int min_code_size, std::size_t colours,
                std::span<std::uint8_t> out) {
    constexpr unsigned kMaxCodes = 4096;
    constexpr int kMaxWidth = 12;

    struct Entry {
        std::uint32_t start;
        std::uint32_t length;
    };
    std::array<Entry, kMaxCodes> table{};
    const unsigned clear = 1u << min_code_size;
    const unsigned end = clear + 1;

    CodeReader codes(data);
    int width = min_code_size + 1;
    unsigned next = clear + 2;
    Entry previous{0, 0};  // the string the last code wrote; none after a clear code
    std::size_t pos = 0;
    while (pos < out.size()) {
        unsigned code = 0;
        if (!codes.read(width, code)) fail("the image data ends before the last pixel");
        if (code == clear) {
            width = min_code_size + 1;
            next = clear + 2;
            previous = {0, 0};
            continue;
        }
        if (code == end) fail("the image data ends before the last pixel");
        if (code < clear && code >= colours) {
            fail("pixel index " + std::to_string(code) + " outside a colour table of " +
                 std::to_string(colours));
        }
        if (previous.length == 0 && code > clear) {
            fail("the first code after a clear code is not an index");
        }
        if (code > next) fail("code " + std::to_string(code) + " is not in the code table");

        // The new string: the previous one and the index after it, the first this code writes
        // (for the code being made right now, the previous string's own first index).
        if (previous.length != 0 && next < kMaxCodes) {
            table[next] = {previous.start, previous.length + 1};
            ++next;
            if (next == 1u << width && width < kMaxWidth) ++width;
        }

        const auto start = static_cast<std::uint32_t>(pos);
        if (code < clear) {
            out[pos] = static_cast<std::uint8_t>(code);
            previous = {start, 1};
        } else {
            // Index by index: the copy of a code made just now overlaps its own last index.
            const Entry string = table[code];
            const std::size_t n = std::min<std::size_t>(string.length, out.size() - pos);
            for (std::size_t k = 0; k < n; ++k) out[pos + k] = out[string.start + k];
            previous = {start, string.length};
        }
        pos += previous.length;
    }
}

// The rows of an interlaced image in the order they are stored: every eighth row from row 0,
// every eighth from row 4, every fourth from row 2, every second from row 1.
std::vector<int> interlaced_rows(int height) {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(height));
    constexpr std::array<std::pair<int, int>, 4> passes = {{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [start, step] : passes) {
        for (int y = start; y < height; y += step) rows.push_back(y);
    }
    return rows;
}

std::size_t checked_pixel_count(int width, int height, const char* what) {
    const auto n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (n > max_picture_pixels) {
        fail(std::string(what) + " of " + std::to_string(width) + " x " + std::to_string(height) +
             " is too large");
    }
    return n;
}

}  // namespace

PicturePtr decode_gif(std::span<const std::uint8_t> bytes) {
    Reader in(bytes);
    const auto signature = in.take(6);
    if (std::memcmp(signature.data(), "GIF87a", 6) != 0 &&
        std::memcmp(signature.data(), "GIF89a", 6) != 0) {
        fail("not a GIF87a or GIF89a file");
    }
    const int screen_width = in.u16();
    const int screen_height = in.u16();
    const std::uint8_t screen_flags = in.u8();
    const std::uint8_t background = in.u8();
    in.u8();  // pixel aspect ratio
    if (screen_width == 0 || screen_height == 0) fail("the logical screen is empty");
    const std::size_t screen_pixels = checked_pixel_count(screen_width, screen_height, "a screen");
    std::vector<Argb> palette;
    if (screen_flags & 0x80) palette = read_colour_table(in, screen_flags);

    for (;;) {
        const std::uint8_t block = in.u8();
        if (block == 0x21) {  // extension: its label, then its sub-blocks
            in.u8();
            in.skip_sub_blocks();
            continue;
        }
        if (block == 0x3B) fail("the file holds no image");
        if (block != 0x2C) fail("unknown block type " + std::to_string(block));
        break;
    }

    const int left = in.u16();
    const int top = in.u16();
    const int width = in.u16();
    const int height = in.u16();
    const std::uint8_t image_flags = in.u8();
    const bool interlaced = image_flags & 0x40;
    const std::size_t image_pixels = checked_pixel_count(width, height, "an image");
    if (image_flags & 0x80) palette = read_colour_table(in, image_flags);
    if (palette.empty()) fail("the image has no colour table");
    const int min_code_size = in.u8();
    if (min_code_size < 2 || min_code_size > 8) {
        fail("LZW minimum code size " + std::to_string(min_code_size));
    }
    std::vector<std::uint8_t> image(image_pixels);
    decompress(in.read_sub_blocks(), min_code_size, palette.size(), image);

    const bool covers_screen =
        left == 0 && top == 0 && width >= screen_width && height >= screen_height;
    if (covers_screen && !interlaced && width == screen_width && height == screen_height) {
        return std::make_shared<Picture>(screen_width, screen_height, std::move(palette),
                                         std::move(image));
    }
    if (!covers_screen && background >= palette.size()) {
        fail("background index " + std::to_string(background) + " outside the colour table");
    }
    std::vector<std::uint8_t> indices(screen_pixels, covers_screen ? 0 : background);
    const std::vector<int> rows = interlaced ? interlaced_rows(height) : std::vector<int>{};
    const int copy_width = std::min(width, screen_width - std::min(left, screen_width));
    for (int stored = 0; stored < height && copy_width > 0; ++stored) {
        const int y = top + (interlaced ? rows[static_cast<std::size_t>(stored)] : stored);
        if (y >= screen_height) continue;
        const auto from = image.begin() + static_cast<std::ptrdiff_t>(stored) * width;
        std::copy_n(from, copy_width,
                    indices.begin() + static_cast<std::ptrdiff_t>(y) * screen_width + left);
    }
    return std::make_shared<Picture>(screen_width, screen_height, std::move(palette),
                                     std::move(indices));
}

}  // namespace pictures
