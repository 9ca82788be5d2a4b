// TrueType faces and fonts, rendered with stb_truetype.
//
// A face is one font file's bytes, parsed once and shared by every font made from it; a font is a
// face at one pixel size, with the coverage bitmap of each character made on first use. Sizes
// and metrics follow the classic platform: the size in points at 96 dots per inch is the em
// height in pixels, and a line runs from the face's ascender to its descender (the horizontal
// header's, which for the classic faces match their Windows metrics, and which keep a stand-in
// face's descenders inside a label sized for the classic one).
#include "platform/paint/font.h"

#include "platform/paint/font_lookup.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

namespace paint {

namespace {

// Windows-1252 bytes 0x80 to 0x9F as Unicode; the five the code page leaves unassigned keep
// their own value, as the classic platform maps them.
constexpr std::array<int, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int code_point(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80u] : byte;
}

int read_u16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }

std::uint32_t read_u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(read_u16(p)) << 16 | static_cast<std::uint32_t>(read_u16(p + 2));
}

// Where face `index` of a font file starts, or -1 when the file is too short for it: its table
// directory and every table it lists must lie inside the bytes (stb_truetype trusts them).
int face_offset(const std::vector<std::uint8_t>& bytes, int index) {
    const std::size_t size = bytes.size();
    if (size < 12 || index < 0) return -1;
    if (std::equal(bytes.begin(), bytes.begin() + 4, "ttcf")) {
        if (size < 12 + 4 * (static_cast<std::size_t>(index) + 1)) return -1;
    } else if (index != 0) {
        return -1;
    }
    const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), index);
    if (offset < 0 || static_cast<std::size_t>(offset) + 12 > size) return -1;
    const std::uint8_t* font = bytes.data() + offset;
    const auto tables = static_cast<std::size_t>(read_u16(font + 4));
    if (static_cast<std::size_t>(offset) + 12 + 16 * tables > size) return -1;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::uint8_t* entry = font + 12 + 16 * i;
        if (std::uint64_t{read_u32(entry + 8)} + read_u32(entry + 12) > size) return -1;
    }
    return offset;
}

void append_utf8(std::string& out, int c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The face's family from its name table: the typographic family where it has one, else the
// legacy family; the Windows (UTF-16) records first, then the Macintosh (Roman) ones.
std::string family_name(const stbtt_fontinfo& info) {
    for (const int id : {16, 1}) {
        int length = 0;
        const char* name = stbtt_GetFontNameString(&info, &length, STBTT_PLATFORM_ID_MICROSOFT,
                                                   STBTT_MS_EID_UNICODE_BMP, STBTT_MS_LANG_ENGLISH, id);
        if (name != nullptr && length > 0) {
            const auto* units = reinterpret_cast<const std::uint8_t*>(name);
            std::string family;
            for (int i = 0; i + 1 < length; i += 2) append_utf8(family, read_u16(units + i));
            return family;
        }
        name = stbtt_GetFontNameString(&info, &length, STBTT_PLATFORM_ID_MAC, STBTT_MAC_EID_ROMAN,
                                       STBTT_MAC_LANG_ENGLISH, id);
        if (name != nullptr && length > 0) return {name, static_cast<std::size_t>(length)};
    }
    return {};
}

bool same_family(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Coverage `a` (0..255) of `colour` over `dst`.
Rgb blend(Rgb dst, Rgb colour, unsigned a) {
    const unsigned keep = 255 - a;
    Rgb out = 0;
    for (const unsigned shift : {0u, 8u, 16u}) {
        const unsigned s = (colour >> shift) & 0xFFu, d = (dst >> shift) & 0xFFu;
        out |= ((s * a + d * keep + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

// One font file, parsed. Everything here is in font units and independent of size. Like the
// fonts made from it, a face is used on one thread only.
class Face {
public:
    Face(std::vector<std::uint8_t> bytes, int index) : bytes_(std::move(bytes)) {
        const int offset = face_offset(bytes_, index);
        if (offset < 0 || stbtt_InitFont(&info_, bytes_.data(), offset) == 0) throw std::runtime_error("not a TrueType font");
        int line_gap = 0;
        stbtt_GetFontVMetrics(&info_, &ascent_, &descent_, &line_gap);
        descent_ = -descent_;
        family_ = family_name(info_);
        for (int byte = 0; byte < 256; ++byte) {
            const auto b = static_cast<std::size_t>(byte);
            glyphs_[b] = stbtt_FindGlyphIndex(&info_, code_point(static_cast<unsigned char>(byte)));
            int left_bearing = 0;
            stbtt_GetGlyphHMetrics(&info_, glyphs_[b], &advances_[b], &left_bearing);
        }
    }

    Face(const Face&) = delete;  // info_ points into bytes_
    Face& operator=(const Face&) = delete;

    const stbtt_fontinfo& info() const { return info_; }
    const std::string& family() const { return family_; }
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int glyph(unsigned char byte) const { return glyphs_[byte]; }
    int advance(unsigned char byte) const { return advances_[byte]; }

    // The kerning between two characters, looked up once per pair (a GPOS lookup is slow, and
    // laying out a caption measures the same pairs many times).
    int kerning(unsigned char left, unsigned char right) const {
        std::int16_t& k = kerning_[left * 256u + right];
        if (k == kUnknown) {
            const int found = stbtt_GetGlyphKernAdvance(&info_, glyphs_[left], glyphs_[right]);
            k = static_cast<std::int16_t>(std::clamp(found, kUnknown + 1, int{std::numeric_limits<std::int16_t>::max()}));
        }
        return k;
    }

private:
    static constexpr int kUnknown = std::numeric_limits<std::int16_t>::min();

    std::vector<std::uint8_t> bytes_;  // stbtt_fontinfo points into these
    stbtt_fontinfo info_{};
    std::string family_;
    int ascent_ = 0, descent_ = 0;
    std::array<int, 256> glyphs_{};
    std::array<int, 256> advances_{};
    mutable std::vector<std::int16_t> kerning_ = std::vector<std::int16_t>(256 * 256, kUnknown);
};

// A face at one size. The glyph cache fills as characters are first drawn; a font is used on one
// thread only, as the toolkit is.
struct FontImpl {
    struct Glyph {
        bool made = false;
        int left = 0, top = 0;  // of the bitmap, from the pen position on the baseline
        int width = 0, height = 0;
        std::vector<std::uint8_t> coverage;
    };

    FontImpl(std::shared_ptr<const Face> f, double points)
        : face(std::move(f)),
          scale(stbtt_ScaleForMappingEmToPixels(&face->info(), static_cast<float>(std::round(points * 96.0 / 72.0)))),
          ascent(pixels(face->ascent())),
          line_height(ascent + pixels(face->descent())) {}

    const Glyph& glyph(unsigned char byte) {
        Glyph& g = glyphs[byte];
        if (g.made) return g;
        g.made = true;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&face->info(), face->glyph(byte), scale, scale, &x0, &y0, &x1, &y1);
        if (x1 <= x0 || y1 <= y0) return g;
        g.left = x0;
        g.top = y0;
        g.width = x1 - x0;
        g.height = y1 - y0;
        g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
        stbtt_MakeGlyphBitmap(&face->info(), g.coverage.data(), g.width, g.height, g.width, scale, scale,
                              face->glyph(byte));
        return g;
    }

    // Pixels from the start of a run to a pen position given in font units.
    int pixels(long units) const { return static_cast<int>(std::lround(static_cast<double>(units) * scale)); }

    std::shared_ptr<const Face> face;
    float scale;
    int ascent;
    int line_height;
    std::array<Glyph, 256> glyphs;
};

namespace {

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each font file face is parsed once, on first use, and kept for the rest of the run.
std::shared_ptr<const Face> shared_face(const detail::FaceLocation& location) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, int>, std::shared_ptr<const Face>> faces;
    const std::scoped_lock lock(mutex);
    auto& face = faces[{location.file, location.index}];
    if (!face) face = std::make_shared<const Face>(location.bytes ? *location.bytes : read_file(location.file), location.index);
    return face;
}

}  // namespace

Font Font::find(const std::string& family, double points, bool bold, const std::vector<std::string>& fallbacks) {
    std::optional<detail::FaceLocation> answer;
    for (std::size_t i = 0; i <= fallbacks.size(); ++i) {
        const std::string& wanted = i == 0 ? family : fallbacks[i - 1];
        if (auto found = detail::look_up_face(wanted, bold)) {
            answer = std::move(found);
            if (std::ranges::any_of(answer->families, [&](const std::string& f) { return same_family(f, wanted); })) break;
        }
    }
    Font font;
    if (!answer) {
        std::cerr << "zumble: no font found for \"" << family << "\"; text will not be drawn\n";
        return font;
    }
    try {
        font.impl_ = std::make_shared<FontImpl>(shared_face(*answer), points);
    } catch (const std::exception& e) {
        std::cerr << "zumble: cannot load font " << answer->file << ": " << e.what() << "; text will not be drawn\n";
    }
    return font;
}

Font Font::from_bytes(std::vector<std::uint8_t> file_bytes, double points) {
    Font font;
    font.impl_ = std::make_shared<FontImpl>(std::make_shared<const Face>(std::move(file_bytes), 0), points);
    return font;
}

Font::Font() = default;
Font::~Font() = default;
Font::Font(const Font&) = default;
Font& Font::operator=(const Font&) = default;

const std::string& Font::family() const {
    static const std::string none;
    return impl_ ? impl_->face->family() : none;
}

int Font::ascent() const { return impl_ ? impl_->ascent : 0; }

int Font::line_height() const { return impl_ ? impl_->line_height : 0; }

int Font::measure(std::string_view text) const {
    if (!impl_ || text.empty()) return 0;
    const Face& face = *impl_->face;
    long units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (i > 0) units += face.kerning(static_cast<unsigned char>(text[i - 1]), byte);
        units += face.advance(byte);
    }
    return impl_->pixels(units);
}

void Font::draw(PixelView target, const Rect& clip, int x, int y, std::string_view text, Rgb colour) const {
    const Rect area = clip.intersect({0, 0, target.width, target.height});
    if (!impl_ || area.empty()) return;
    const Face& face = *impl_->face;
    const int baseline = y + impl_->ascent;
    long pen = 0;  // in font units, so that rounding does not add up along the run
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (i > 0) pen += face.kerning(static_cast<unsigned char>(text[i - 1]), byte);
        const FontImpl::Glyph& g = impl_->glyph(byte);
        const int left = x + impl_->pixels(pen) + g.left, top = baseline + g.top;
        pen += face.advance(byte);
        const Rect box = Rect{left, top, g.width, g.height}.intersect(area);
        for (int row = box.y; row < box.bottom(); ++row) {
            const std::uint8_t* coverage = g.coverage.data() + static_cast<std::ptrdiff_t>(row - top) * g.width;
            Rgb* out = target.row(row);
            for (int col = box.x; col < box.right(); ++col) {
                const unsigned a = coverage[col - left];
                if (a == 255) {
                    out[col] = colour;
                } else if (a != 0) {
                    out[col] = blend(out[col], colour, a);
                }
            }
        }
    }
}

}  // namespace paint
