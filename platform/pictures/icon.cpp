// The icon decoder: the icon directory, then each image, a device-independent bitmap.
//
// An image is a 40-byte bitmap header, a colour table for 1, 4 and 8 bits per pixel, the colour
// rows and then the 1-bit transparency mask (the header's height counts both, so it is twice the
// image's), rows bottom-up, each padded to four bytes, uncompressed. A set mask bit makes its
// pixel transparent (alpha 0). A 32-bit image carries its own alpha; only when every alpha byte is
// 0, as written by programs that predate alpha, does the mask decide. The image's size comes from
// its bitmap header; the directory's own size fields are not used. PNG-compressed images are not
// read.
#include "platform/pictures/picture.h"

#include <cstring>
#include <string>

namespace pictures {

namespace {

[[noreturn]] void fail(const std::string& why) { throw DecodeError("icon: " + why); }

// Little-endian fields at given places; a field past the end throws.
class Fields {
public:
    explicit Fields(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    std::span<const std::uint8_t> part(std::size_t at, std::size_t n) const {
        if (at > bytes_.size() || bytes_.size() - at < n) fail("the file ends early");
        return bytes_.subspan(at, n);
    }
    std::uint16_t u16(std::size_t at) const {
        const auto b = part(at, 2);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    std::uint32_t u32(std::size_t at) const {
        const auto b = part(at, 4);
        return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
               std::uint32_t{b[3]} << 24;
    }
    std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }

private:
    std::span<const std::uint8_t> bytes_;
};

constexpr std::size_t kHeaderSize = 40;
constexpr int kMaxSide = 256;

// Bytes per row of a bitmap, rows padded to 32 bits.
std::size_t row_bytes(int width, int bits) {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
}

Argb bgr(std::span<const std::uint8_t> b) {
    return Argb{b[2]} << 16 | Argb{b[1]} << 8 | Argb{b[0]};
}

PicturePtr decode_image(const Fields& dib) {
    if (dib.size() >= 8 && std::memcmp(dib.part(0, 8).data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
        fail("PNG-compressed images are not supported");
    }
    if (dib.u32(0) != kHeaderSize) {
        fail("bitmap header of " + std::to_string(dib.u32(0)) + " bytes");
    }
    const std::int32_t width = dib.i32(4);
    const std::int32_t double_height = dib.i32(8);
    const int bits = dib.u16(14);
    const std::uint32_t compression = dib.u32(16);
    const std::uint32_t colours_used = dib.u32(32);
    if (width < 1 || width > kMaxSide || double_height < 2 || double_height > 2 * kMaxSide ||
        double_height % 2 != 0) {
        fail("bitmap of " + std::to_string(width) + " x " + std::to_string(double_height) +
             " is not an icon image with its mask");
    }
    const int height = double_height / 2;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        fail(std::to_string(bits) + " bits per pixel");
    }
    if (compression != 0) fail("compressed bitmap (type " + std::to_string(compression) + ")");

    // The colour table: as many entries as the header says, or all that the bits can index.
    // (A true-colour image may carry a table too, of colours to prefer on a palette display.)
    const std::size_t indexable = bits <= 8 ? std::size_t{1} << bits : 0;
    if (colours_used > (bits <= 8 ? indexable : 256)) {
        fail(std::to_string(colours_used) + " colours in the table");
    }
    const std::size_t colours = colours_used != 0 ? colours_used : indexable;
    std::vector<Argb> table(colours);
    for (std::size_t i = 0; i < colours; ++i) table[i] = bgr(dib.part(kHeaderSize + 4 * i, 4));

    const std::size_t colour_stride = row_bytes(width, bits);
    const std::size_t mask_stride = row_bytes(width, 1);
    const auto rows = static_cast<std::size_t>(height);
    const std::size_t colour_at = kHeaderSize + 4 * colours;
    const auto colour_rows = dib.part(colour_at, colour_stride * rows);
    const auto mask_rows = dib.part(colour_at + colour_stride * rows, mask_stride * rows);

    std::vector<Argb> pixels(rows * static_cast<std::size_t>(width));
    bool any_alpha = false;
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const auto stored = static_cast<std::size_t>(height - 1 - y);
        const auto row = colour_rows.subspan(stored * colour_stride, colour_stride);
        Argb* out = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            const auto ux = static_cast<std::size_t>(x);
            if (bits == 24) {
                out[x] = 0xFF000000u | bgr(row.subspan(3 * ux, 3));
            } else if (bits == 32) {
                out[x] = Argb{row[4 * ux + 3]} << 24 | bgr(row.subspan(4 * ux, 3));
                any_alpha = any_alpha || row[4 * ux + 3] != 0;
            } else {
                const std::size_t bit = ux * static_cast<std::size_t>(bits);
                const auto shift = static_cast<unsigned>(8 - bits - static_cast<int>(bit % 8));
                const unsigned index = (row[bit / 8] >> shift) & ((1u << bits) - 1);
                if (index >= table.size()) {
                    fail("pixel index " + std::to_string(index) + " outside a colour table of " +
                         std::to_string(table.size()));
                }
                out[x] = 0xFF000000u | table[index];
            }
        }
    }
    if (bits == 32 && any_alpha) return std::make_shared<Picture>(width, height, std::move(pixels));

    for (int y = 0; y < height; ++y) {
        const auto stored = static_cast<std::size_t>(height - 1 - y);
        const auto mask = mask_rows.subspan(stored * mask_stride, mask_stride);
        Argb* out = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            const auto ux = static_cast<std::size_t>(x);
            const bool transparent = (mask[ux / 8] >> (7 - ux % 8)) & 1;
            out[x] = transparent ? out[x] & 0x00FFFFFFu : out[x] | 0xFF000000u;
        }
    }
    return std::make_shared<Picture>(width, height, std::move(pixels));
}

}  // namespace

std::vector<PicturePtr> decode_icon(std::span<const std::uint8_t> bytes) {
    const Fields file(bytes);
    if (file.u16(0) != 0 || file.u16(2) != 1) fail("not an icon file");
    const std::size_t count = file.u16(4);
    if (count == 0) fail("the icon file holds no image");
    std::vector<PicturePtr> images;
    images.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * i;
        const std::uint32_t size = file.u32(entry + 8);
        const std::uint32_t offset = file.u32(entry + 12);
        images.push_back(decode_image(Fields(file.part(offset, size))));
    }
    return images;
}

}  // namespace pictures
