// The wave reader on good, odd and broken files: what it accepts, what it keeps of the samples,
// and that it refuses the rest with a reason and without reading past the bytes it was given.
#include "mci_wave_builder.h"

#include "platform/mci/mci.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace wavetest;
using mci::AudioFormat;

// One file the reader must accept, with what it must report for it. The cases fill the fields by
// position, so a new field has to go at the end or into each case.
struct Good {
    const char* what;
    Bytes file;
    AudioFormat format;
    Bytes data;  // the samples the reader must keep
};

TEST(WaveReader, KeepsTheWholeBlocksOfTheDataChunk) {
    // Each case takes its samples from the front of this one run, so the expected data is a
    // shorter slice of what went into the file. No slice may be longer than 40 bytes.
    const Bytes s = ramp(40);
    const auto first = [&](std::size_t n) { return Bytes(s.begin(), s.begin() + static_cast<long>(n)); };
    const auto plain = [](const Bytes& format, const Bytes& data) {
        return riff({chunk("fmt ", format), chunk("data", data)});
    };
    // A plain PCM format chunk followed by a two-byte extension size of zero. The reader has to
    // take the fields it knows and step over the rest by the chunk's own size.
    const Bytes long_fmt = [] {
        Bytes f = fmt(1, 1, 8000, 8);
        put16(f, 0);  // cbSize: no extension
        return f;
    }();
    // A block is channels times bytes per sample, and a trailing part of one is dropped: 16-bit
    // stereo has 4-byte blocks, so 11 bytes keep 8, and 16-bit mono has 2-byte blocks, so 21 bytes
    // keep 20. A third argument to chunk replaces the size written in its header, which lets the
    // size claim 1000 bytes where 21 follow.
    const Good cases[] = {
        {"16-bit mono", plain(fmt(1, 1, 22050, 16), first(20)), {22050, 1, 16}, first(20)},
        {"8-bit stereo", plain(fmt(1, 2, 11025, 8), first(6)), {11025, 2, 8}, first(6)},
        {"16-bit stereo at an odd rate", plain(fmt(1, 2, 7, 16), first(8)), {7, 2, 16}, first(8)},
        {"extensible PCM", plain(fmt_extensible(2, 48000, 16), first(16)), {48000, 2, 16}, first(16)},
        {"extensible, fewer valid bits", plain(fmt_extensible(1, 8000, 16, 1, 12), first(4)), {8000, 1, 16},
         first(4)},
        {"format chunk of 18 bytes", plain(long_fmt, first(3)), {8000, 1, 8}, first(3)},
        {"data cut to whole blocks", plain(fmt(1, 2, 22050, 16), first(11)), {22050, 2, 16}, first(8)},
        {"empty data", plain(fmt(1, 1, 8000, 16), {}), {8000, 1, 16}, {}},
        {"data before format, chunks between",
         riff({chunk("LIST", ramp(9)), chunk("data", first(10)), chunk("fact", ramp(4)),
               chunk("fmt ", fmt(1, 1, 22050, 16))}),
         {22050, 1, 16}, first(10)},
        {"odd chunks padded",
         riff({chunk("junk", ramp(3)), chunk("fmt ", fmt(1, 1, 8000, 8)), chunk("data", first(5)),
               chunk("junk", ramp(1))}),
         {8000, 1, 8}, first(5)},
        {"data longer than the file",
         riff({chunk("fmt ", fmt(1, 1, 22050, 16)), chunk("data", first(21), 1000)}),
         {22050, 1, 16}, first(20)},
        {"streamed: data size all ones",
         riff({chunk("fmt ", fmt(1, 1, 8000, 8)), chunk("data", first(7), 0xFFFFFFFF)}),
         {8000, 1, 8}, first(7)},
        {"only the first data chunk",
         riff({chunk("data", first(2)), chunk("data", ramp(4, 99)), chunk("fmt ", fmt(1, 1, 8000, 8))}),
         {8000, 1, 8}, first(2)},
    };
    for (const Good& c : cases) {
        std::string why;
        // The reason is asked for only so that a failure can print it. The assertion below must
        // stop the test before the result is dereferenced.
        const auto wave = mci::parse_wave(c.file, &why);
        ASSERT_TRUE(wave) << c.what << ": " << why;
        EXPECT_EQ(wave->format, c.format) << c.what;
        EXPECT_EQ(wave->data, c.data) << c.what;
    }
}

TEST(WaveReader, IgnoresTheRiffSize) {
    Bytes file = riff({chunk("fmt ", fmt(1, 1, 8000, 8)), chunk("data", ramp(4))});
    // The sizes are zero, one that ends inside the format chunk's header, and one far past the
    // file's end. The same samples must come back for each, so the reader goes by the bytes it was
    // given.
    for (std::uint32_t size : {0u, 5u, 0xFFFFFFFFu}) {
        // The size is the little-endian number in bytes 4 to 7, after the "RIFF" tag. All four
        // bytes are written each time, so nothing of the previous size is left in the reused file.
        for (int i = 0; i < 4; ++i)
            file[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
        const auto wave = mci::parse_wave(file);
        ASSERT_TRUE(wave) << size;
        EXPECT_EQ(wave->data, ramp(4)) << size;
    }
}

// One file the reader must refuse. The reason is matched as a substring, so the full message may
// be reworded around it.
struct Bad {
    const char* what;
    Bytes file;
    const char* reason;  // a piece of what the reader says
};

TEST(WaveReader, RefusesWhatItCannotPlayAndSaysWhy) {
    const Bytes data = chunk("data", ramp(8));
    const Bytes good = riff({chunk("fmt ", fmt(1, 1, 8000, 16)), data});
    const auto cut = [&](std::size_t n) { return Bytes(good.begin(), good.begin() + static_cast<long>(n)); };
    // Works on a copy, so a changed byte in one case doesn't reach the others.
    const auto changed = [&](std::size_t at, std::uint8_t to) {
        Bytes b = good;
        b[at] = to;
        return b;
    };
    const auto with = [&](const Bytes& format) { return riff({chunk("fmt ", format), data}); };
    const Bytes pcm_fmt = chunk("fmt ", fmt(1, 1, 8000, 16));
    const Bytes extension_small = [] {
        Bytes f = fmt_extensible(1, 8000, 16);
        // Byte 16 is the low byte of the extension size, right after the 16 common bytes. The
        // chunk keeps its full length and only the declared size is too small for the 22 bytes the
        // extensible form needs.
        f[16] = 10;
        return f;
    }();
    const Bytes other_guid = [] {
        Bytes f = fmt_extensible(1, 8000, 16);
        // Flips a bit at the end of the subformat GUID and leaves the format code at its start as
        // PCM, so comparing the code alone would wrongly accept the file.
        f.back() ^= 1;
        return f;
    }();
    // The cuts sit at the edges: the RIFF header is 12 bytes, so 11 is one short, and 30 leaves 10
    // of the 16 format bytes that start at 20. The huge sizes would wrap in 32-bit sums:
    // 0xFFFFFFFF plus its pad byte is 0, which would send the reader back into the file. The last
    // argument of fmt sets the block align, for example 2 where 16-bit stereo needs 4.
    const Bad cases[] = {
        {"nothing", {}, "too short"},
        {"header cut", cut(11), "too short"},
        {"not RIFF", changed(3, 'X'), "not a RIFF"},
        {"not WAVE", changed(8, 'A'), "not a WAVE"},
        {"only the header", cut(12), "no format"},
        {"format chunk cut by the file's end", cut(30), "too short"},
        {"data chunk header cut", cut(good.size() - data.size() + 5), "no data"},
        {"no format chunk", riff({data}), "no format"},
        {"no data chunk", riff({pcm_fmt}), "no data"},
        {"huge chunk hides the rest", riff({chunk("junk", ramp(2), 0xFFFFFFFF), pcm_fmt, data}), "no format"},
        {"huge odd chunk", riff({pcm_fmt, chunk("junk", ramp(2), 0xFFFFFFFD)}), "no data"},
        {"format chunk too short", with(Bytes(14, 1)), "too short"},
        {"float samples", with(fmt(3, 1, 8000, 32)), "not PCM"},
        {"compressed", with(fmt(0x55, 2, 44100, 0, 1)), "not PCM"},
        {"zero channels", with(fmt(1, 0, 8000, 16, 2)), "0 channels"},
        {"three channels", with(fmt(1, 3, 8000, 16)), "3 channels"},
        {"24 bits", with(fmt(1, 1, 8000, 24)), "24 bits"},
        {"zero bits", with(fmt(1, 1, 8000, 0, 1)), "0 bits"},
        {"rate zero", with(fmt(1, 1, 0, 16)), "rate of 0"},
        {"huge rate", with(fmt(1, 2, 0xFFFFFFFF, 16)), "rate of 4294967295"},
        {"block align wrong", with(fmt(1, 2, 8000, 16, 2)), "block align"},
        {"block align zero", with(fmt(1, 1, 8000, 8, 0)), "block align"},
        {"extensible float", with(fmt_extensible(1, 8000, 32, 3)), "not PCM"},
        {"extensible, other GUID", with(other_guid), "not PCM"},
        {"extensible without its extension", with(fmt(0xFFFE, 1, 8000, 16)), "too short"},
        {"extensible, extension too small", with(extension_small), "too short"},
        {"extensible, more valid bits than stored", with(fmt_extensible(1, 8000, 16, 1, 20)), "valid bits"},
    };
    for (const Bad& c : cases) {
        // Fresh for each case, so a reason left by the previous file can't satisfy the search
        // below.
        std::string why;
        EXPECT_FALSE(mci::parse_wave(c.file, &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": said \"" << why << "\"";
        // Leaving the reason out must not change the verdict or make the reader write through a
        // null pointer.
        EXPECT_FALSE(mci::parse_wave(c.file)) << c.what << " (no reason asked)";
    }
}

// Every prefix of a file with odd and padded chunks: the reader keeps only samples that are
// really there, in whole blocks, or refuses; the sanitizer build checks it reads nothing beyond.
TEST(WaveReader, EveryTruncationKeepsOnlyThePresentBlocks) {
    const Bytes samples = ramp(30);
    const Bytes file =
        riff({chunk("LIST", ramp(5)), chunk("fmt ", fmt(1, 2, 22050, 16)), chunk("data", samples)});
    // The data chunk comes last and has an even length, so no pad byte follows it and its samples
    // are the final 30 bytes.
    const std::size_t data_start = file.size() - samples.size();
    for (std::size_t n = 0; n <= file.size(); ++n) {
        // A copy with its own storage: a read past n leaves the buffer, where the sanitizer can
        // see it, instead of landing on the rest of the file.
        const Bytes prefix(file.begin(), file.begin() + static_cast<long>(n));
        const auto wave = mci::parse_wave(prefix);
        // At exactly data_start both chunk headers are complete, so that prefix is accepted with
        // no samples. One byte less is refused.
        if (n < data_start) {
            EXPECT_FALSE(wave) << n;
            continue;
        }
        ASSERT_TRUE(wave) << n;
        // Integer division rounds down to whole 4-byte blocks: 11 bytes present keep 8, and the
        // full 30 keep 28.
        const std::size_t kept = (n - data_start) / 4 * 4;
        EXPECT_EQ(wave->data, Bytes(samples.begin(), samples.begin() + static_cast<long>(kept))) << n;
    }
}

}  // namespace
