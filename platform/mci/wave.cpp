// The RIFF WAVE reader: the one place where the bytes of a file from outside come in.
//
// Every read goes through a Reader that knows how many bytes are left, so no field, however
// large or small the file claims it to be, leads outside the buffer. The sizes a file declares
// are only ever cut down to what is really there, never trusted to be there.
#include "platform/mci/mci.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace mci {

namespace {

constexpr std::uint16_t kFormatPcm = 0x0001;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// The sub-format GUID of PCM in a WAVE_FORMAT_EXTENSIBLE header, after its first two bytes
// (the format tag, 0x0001): 00000001-0000-0010-8000-00aa00389b71 as stored.
constexpr std::array<std::uint8_t, 14> kPcmGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// A view of bytes read from the front, little-endian.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t left() const { return bytes_.size(); }
    std::span<const std::uint8_t> take(std::size_t n) {
        const auto part = bytes_.first(std::min(n, bytes_.size()));
        bytes_ = bytes_.subspan(part.size());
        return part;
    }
    // The callers check left() first; a short read gives the bytes that are there, zero-filled.
    std::uint16_t u16() {
        const auto b = take(2);
        std::uint16_t v = 0;
        for (std::size_t i = 0; i < b.size(); ++i) v = static_cast<std::uint16_t>(v | b[i] << (8 * i));
        return v;
    }
    std::uint32_t u32() {
        const auto b = take(4);
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < b.size(); ++i) v |= std::uint32_t{b[i]} << (8 * i);
        return v;
    }
    bool tag(const char (&id)[5]) {
        const auto b = take(4);
        return b.size() == 4 && std::memcmp(b.data(), id, 4) == 0;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

std::optional<WaveFile> fail(std::string* why, const std::string& reason) {
    if (why != nullptr) *why = reason;
    return std::nullopt;
}

// Reads a "fmt " chunk's body into `format`; an empty string when it is PCM we can play,
// otherwise the reason it isn't.
std::string read_format(std::span<const std::uint8_t> body, AudioFormat& format) {
    Reader r(body);
    if (r.left() < 16) return "the format chunk is too short";
    std::uint16_t tag = r.u16();
    const std::uint16_t channels = r.u16();
    const std::uint32_t rate = r.u32();
    r.u32();  // bytes a second: follows from the rest
    const std::uint16_t block_align = r.u16();
    const std::uint16_t bits = r.u16();

    if (tag == kFormatExtensible) {
        if (r.left() < 24) return "the extensible format chunk is too short";
        if (r.u16() < 22) return "the extensible format chunk is too short";
        const std::uint16_t valid_bits = r.u16();
        r.u32();  // speaker positions of the channels
        tag = r.u16();
        const auto guid_tail = r.take(kPcmGuidTail.size());
        if (tag != kFormatPcm || !std::equal(guid_tail.begin(), guid_tail.end(), kPcmGuidTail.begin()))
            return "the extensible format's sub-format is not PCM";
        if (valid_bits == 0 || valid_bits > bits) return "the extensible format's valid bits do not fit";
    }
    if (tag != kFormatPcm) return "format tag " + std::to_string(tag) + " is not PCM";
    if (channels != 1 && channels != 2) return std::to_string(channels) + " channels (1 or 2 play)";
    if (bits != 8 && bits != 16) return std::to_string(bits) + " bits a sample (8 or 16 play)";
    if (rate == 0 || rate > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
        return "a sample rate of " + std::to_string(rate);
    format = {static_cast<int>(rate), channels, bits};
    if (block_align != format.block_align())
        return "block align " + std::to_string(block_align) + " does not match the samples";
    return {};
}

}  // namespace

std::optional<WaveFile> parse_wave(std::span<const std::uint8_t> bytes, std::string* why) {
    Reader file(bytes);
    if (file.left() < 12) return fail(why, "too short for a RIFF header");
    if (!file.tag("RIFF")) return fail(why, "not a RIFF file");
    // The RIFF size is not relied on: streamed files leave it 0 or all ones. The chunks run to the
    // end of the bytes.
    file.u32();
    if (!file.tag("WAVE")) return fail(why, "not a WAVE file");

    std::optional<AudioFormat> format;
    std::optional<std::span<const std::uint8_t>> data;
    while (file.left() >= 8 && !(format && data)) {
        const auto id = file.take(4);
        const std::uint32_t size = file.u32();
        const auto body = file.take(size);  // cut to the bytes really present
        if (size % 2 == 1) file.take(1);    // chunks are padded to an even size

        if (std::memcmp(id.data(), "fmt ", 4) == 0 && !format) {
            AudioFormat f;
            if (std::string reason = read_format(body, f); !reason.empty()) return fail(why, reason);
            format = f;
        } else if (std::memcmp(id.data(), "data", 4) == 0 && !data) {
            data = body;
        }
    }
    if (!format) return fail(why, "no format chunk");
    if (!data) return fail(why, "no data chunk");

    const auto block = static_cast<std::size_t>(format->block_align());
    const auto whole = data->first(data->size() / block * block);
    return WaveFile{*format, std::vector<std::uint8_t>(whole.begin(), whole.end())};
}

}  // namespace mci
