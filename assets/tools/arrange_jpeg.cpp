// arrange-jpeg: puts a baseline JPEG's segments into the form the stored photograph has.
//
//   arrange-jpeg IN.jpg OUT.jpg
//
// The scan and its tables are kept as the encoder made them; around them the file is laid out as
//   SOI, APP0 (JFIF 1.02, 72 x 72 dots per inch, no thumbnail), APP14 (Adobe, colour transform 1:
//   YCbCr), one DQT with every quantisation table, SOF0, DRI, one DHT with every Huffman table
//   (the DC tables, then the AC tables, each by number), SOS with the scan, EOI.
// Anything else the encoder wrote (its own APP0, comments) is left out. The input must be a
// baseline, single-scan, three-component picture with 8-bit quantisation tables and a restart
// interval.

#include "files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tools::Bytes;

enum Marker : std::uint8_t {
    SOF0 = 0xC0, DHT = 0xC4, SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, DQT = 0xDB, DRI = 0xDD,
    APP0 = 0xE0, APP14 = 0xEE,
};

struct Table {
    std::uint8_t key;  // class and number for a Huffman table, precision and number for DQT
    Bytes body;        // the key byte and what follows it
};

struct Parts {
    std::vector<Table> quantisation;
    std::vector<Table> huffman;
    Bytes frame, restart, scan_header, scan_data;
};

std::size_t u16(const Bytes& b, std::size_t at) { return std::size_t{b.at(at)} << 8 | b.at(at + 1); }

// Splits the body of a DQT segment into its tables.
void read_dqt(const Bytes& body, Parts& parts) {
    for (std::size_t at = 0; at < body.size();) {
        const std::uint8_t key = body[at];
        if (key >> 4 != 0) throw std::runtime_error("a quantisation table is not 8-bit");
        parts.quantisation.push_back({key, Bytes(body.begin() + static_cast<std::ptrdiff_t>(at),
                                                 body.begin() + static_cast<std::ptrdiff_t>(at + 65))});
        at += 65;
    }
}

// Splits the body of a DHT segment into its tables.
void read_dht(const Bytes& body, Parts& parts) {
    for (std::size_t at = 0; at < body.size();) {
        std::size_t symbols = 0;
        for (std::size_t i = 1; i <= 16; ++i) symbols += body.at(at + i);
        const std::size_t size = 17 + symbols;
        if (at + size > body.size()) throw std::runtime_error("a Huffman table runs past its segment");
        parts.huffman.push_back({body[at], Bytes(body.begin() + static_cast<std::ptrdiff_t>(at),
                                                 body.begin() + static_cast<std::ptrdiff_t>(at + size))});
        at += size;
    }
}

Parts read_jpeg(const Bytes& in) {
    if (in.size() < 4 || in[0] != 0xFF || in[1] != SOI) throw std::runtime_error("not a JPEG");
    Parts parts;
    std::size_t at = 2;
    for (;;) {
        if (in.at(at) != 0xFF) throw std::runtime_error("expected a marker");
        const std::uint8_t marker = in.at(at + 1);
        if (marker == 0xFF) { ++at; continue; }
        const std::size_t length = u16(in, at + 2);
        const Bytes body(in.begin() + static_cast<std::ptrdiff_t>(at + 4),
                         in.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
        switch (marker) {
        case DQT: read_dqt(body, parts); break;
        case DHT: read_dht(body, parts); break;
        case SOF0: parts.frame = body; break;
        case DRI: parts.restart = body; break;
        case SOS: parts.scan_header = body; break;
        default:
            if ((marker & 0xF0) == 0xC0 && marker != DHT) throw std::runtime_error("not a baseline JPEG");
        }
        at += 2 + length;
        if (marker == SOS) break;
    }
    if (in.size() < at + 2 || in[in.size() - 2] != 0xFF || in.back() != EOI)
        throw std::runtime_error("the file does not end with EOI");
    parts.scan_data.assign(in.begin() + static_cast<std::ptrdiff_t>(at), in.end() - 2);
    if (parts.frame.size() != 15 || parts.frame[5] != 3) throw std::runtime_error("not three components");
    if (parts.restart.empty()) throw std::runtime_error("no restart interval");
    if (parts.scan_header.size() != 10) throw std::runtime_error("not one interleaved scan");
    const auto by_key = [](const Table& a, const Table& b) { return a.key < b.key; };
    std::stable_sort(parts.quantisation.begin(), parts.quantisation.end(), by_key);
    std::stable_sort(parts.huffman.begin(), parts.huffman.end(), by_key);  // DC (class 0) first
    return parts;
}

void segment(Bytes& out, std::uint8_t marker, const Bytes& body) {
    out.insert(out.end(), {0xFF, marker, static_cast<std::uint8_t>((body.size() + 2) >> 8),
                           static_cast<std::uint8_t>((body.size() + 2) & 0xFF)});
    out.insert(out.end(), body.begin(), body.end());
}

Bytes joined(const std::vector<Table>& tables) {
    Bytes body;
    for (const Table& t : tables) body.insert(body.end(), t.body.begin(), t.body.end());
    return body;
}

Bytes write_jpeg(const Parts& parts) {
    Bytes out{0xFF, SOI};
    segment(out, APP0, {'J', 'F', 'I', 'F', 0, 1, 2, /*dots per inch*/ 1, 0, 72, 0, 72, 0, 0});
    segment(out, APP14, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, /*YCbCr*/ 1});
    segment(out, DQT, joined(parts.quantisation));
    segment(out, SOF0, parts.frame);
    segment(out, DRI, parts.restart);
    segment(out, DHT, joined(parts.huffman));
    segment(out, SOS, parts.scan_header);
    out.insert(out.end(), parts.scan_data.begin(), parts.scan_data.end());
    out.insert(out.end(), {0xFF, EOI});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: arrange-jpeg IN.jpg OUT.jpg\n");
        return 2;
    }
    try {
        tools::write_file(argv[2], write_jpeg(read_jpeg(tools::read_file(argv[1]))));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "arrange-jpeg: %s: %s\n", argv[1], e.what());
        return 1;
    }
}
