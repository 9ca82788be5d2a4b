// The resources of the Windows executable, read back with icoutils' wrestool: exactly the window
// icon's two images, their group, and the version block, with the bytes and values they must have.
#include "tests/win/wine_session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using wintest::shell_output;

// Kept without quotes; the commands below put it in single quotes so that a space in the build
// path does not split it.
const std::string kExe = std::string(ZUMBLE_WIN_BUILD_DIR) + "/zumble.exe";

// With --raw the bytes come as the executable holds them; otherwise wrestool would turn an icon
// group back into an .ico file. The tool's exit status is not seen here, so a failure shows only
// as bytes that do not match.
Bytes resource(const std::string& selector) {
    const std::string out = shell_output("wrestool -x --raw " + selector + " '" + kExe + "'");
    return {out.begin(), out.end()};
}

unsigned u16(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
std::uint32_t u32(const Bytes& b, std::size_t at) { return u16(b, at) | std::uint32_t{u16(b, at + 2)} << 16; }

TEST(WindowsResources, ListsExactlyTheIconImagesTheirGroupAndTheVersionBlock) {
    const std::string listing = shell_output("wrestool -l '" + kExe + "'");
    std::vector<std::string> entries;
    const std::regex entry(R"(--type=(\S+) --name=(\S+) --language=(\S+))");
    // Collects the matches in the order of the listing, so a missing, extra or reordered resource
    // changes the vector and fails the comparison.
    for (auto it = std::sregex_iterator(listing.begin(), listing.end(), entry); it != std::sregex_iterator(); ++it) {
        entries.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
    }
    // Numeric types: 3 RT_ICON, 14 RT_GROUP_ICON, 16 RT_VERSION; language 0 is neutral.
    EXPECT_EQ(entries, (std::vector<std::string>{"3 30001 0", "3 30002 0", "14 1 0", "16 1 1033"})) << listing;
}

TEST(WindowsResources, IconImagesAndGroupAreTheStoredIconsBytes) {
    const Bytes ico = xtest::read_bytes(std::string(ZUMBLE_SOURCE_DIR) + "/assets/Form1/Form1.ico");
    ASSERT_GE(ico.size(), 6u + 2 * 16);
    ASSERT_EQ(u16(ico, 4), 2u) << "the window icon has two images";

    // The header the group must start with: reserved 0, type 1 for icons and a count of 2, each as
    // two bytes with the low one first.
    Bytes group = {0, 0, 1, 0, 2, 0};
    for (unsigned i = 0; i < 2; ++i) {
        const std::size_t entry = 6 + 16 * i;
        const std::size_t size = u32(ico, entry + 8), offset = u32(ico, entry + 12);
        // The iterators below are built from these two numbers, so the range must be checked
        // first.
        ASSERT_LE(offset + size, ico.size());
        const Bytes image(ico.begin() + static_cast<std::ptrdiff_t>(offset),
                          ico.begin() + static_cast<std::ptrdiff_t>(offset + size));
        const unsigned id = 30001 + i;
        EXPECT_EQ(resource("--type=3 --name=" + std::to_string(id)), image) << "icon image " << id;
        // A group entry equals the .ico entry in its first 12 bytes, but ends in a two-byte
        // resource id where the file has a four-byte offset. That makes it 14 bytes long instead
        // of 16; the id 30001 is 0x7531 and goes in as 31 75.
        group.insert(group.end(), ico.begin() + static_cast<std::ptrdiff_t>(entry),
                     ico.begin() + static_cast<std::ptrdiff_t>(entry + 12));
        group.push_back(static_cast<std::uint8_t>(id & 0xFF));
        group.push_back(static_cast<std::uint8_t>(id >> 8));
    }
    const Bytes stored = resource("--type=14 --name=1");
    EXPECT_EQ(stored, group);

    // What the group says, field by field: 32 x 32 first, then 16 x 16, each 16 colours, one
    // plane, 4 bits a pixel, pointing at its image.
    ASSERT_EQ(stored.size(), 6u + 2 * 14);
    for (unsigned i = 0; i < 2; ++i) {
        const std::size_t e = 6 + 14 * i;
        const unsigned side = i == 0 ? 32 : 16;
        EXPECT_EQ(stored[e], side);
        EXPECT_EQ(stored[e + 1], side);
        EXPECT_EQ(stored[e + 2], 16);
        EXPECT_EQ(u16(stored, e + 4), 1u);
        EXPECT_EQ(u16(stored, e + 6), 4u);
        EXPECT_EQ(u16(stored, e + 12), 30001 + i);
    }
}

// One node of a version block: its key, its value (raw bytes, or text) and its children.
struct VersionNode {
    std::string key;
    unsigned type = 0;  // 0 binary, 1 text
    // The type decides which of value and text is filled; a text node without a value leaves both
    // empty.
    Bytes value;
    std::string text;
    std::vector<VersionNode> children;
};

// Rounds up to the next multiple of four: 6 becomes 8, and 8 stays 8.
std::size_t align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// Reads a UTF-16 string of plain ASCII up to its terminator; returns the offset after it.
std::size_t read_text(const Bytes& b, std::size_t at, std::size_t end, std::string& out) {
    // Without a terminator the reading stops at end, so a damaged string cannot run into the next
    // node.
    for (; at + 1 < end; at += 2) {
        const unsigned c = u16(b, at);
        if (c == 0) return at + 2;
        // A character outside ASCII becomes a question mark, which makes the comparison with the
        // expected text fail instead of dropping it unseen.
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return end;
}

// Reads a node and, by calling itself, the nodes inside it. A node is three 16-bit fields (length,
// value length, type), the key, the value and the children, with padding to four bytes between the
// parts. Offsets count from the start of the block, and so does the padding.
VersionNode read_node(const Bytes& b, std::size_t at) {
    VersionNode node;
    const std::size_t end = at + u16(b, at);
    const unsigned value_length = u16(b, at + 2);
    node.type = u16(b, at + 4);
    std::size_t p = align4(read_text(b, at + 6, end, node.key));
    if (node.type == 0) {
        node.value.assign(b.begin() + static_cast<std::ptrdiff_t>(p), b.begin() + static_cast<std::ptrdiff_t>(p + value_length));
        p += value_length;
    } else if (value_length > 0) {
        // For text the value length counts UTF-16 units, not bytes: a length of 5 covers 10 bytes.
        const std::size_t text_end = p + 2 * value_length;
        read_text(b, p, text_end, node.text);
        // The position moves by the stated length, not to where the terminator was found, so
        // padding inside the value does not shift the children.
        p = text_end;
    }
    // The children fill the node up to its end. A child's length leaves out the padding after it,
    // so the position is aligned again before the next one.
    for (p = align4(p); p < end; p = align4(p + u16(b, p))) node.children.push_back(read_node(b, p));
    return node;
}

std::vector<std::string> keys(const VersionNode& node) {
    std::vector<std::string> out;
    for (const VersionNode& child : node.children) out.push_back(child.key);
    return out;
}

TEST(WindowsResources, VersionBlockHoldsTheFixedPartTranslationAndStringTableInOrder) {
    const Bytes block = resource("--type=16 --name=1 --language=1033");
    ASSERT_GE(block.size(), 6u);
    // The root's own length must equal the resource's, as read_node takes its end from that field.
    ASSERT_EQ(u16(block, 0), block.size()) << "one block, the whole resource";
    const VersionNode root = read_node(block, 0);

    EXPECT_EQ(root.key, "VS_VERSION_INFO");
    ASSERT_EQ(root.value.size(), 52u);
    const Bytes& fixed = root.value;
    EXPECT_EQ(u32(fixed, 0), 0xFEEF04BDu);
    EXPECT_EQ(u32(fixed, 8), 0x00020000u) << "file version 2.0";
    EXPECT_EQ(u32(fixed, 12), 0u) << "file version .0.0";
    EXPECT_EQ(u32(fixed, 16), 0x00020000u) << "product version 2.0";
    EXPECT_EQ(u32(fixed, 20), 0u) << "product version .0.0";
    EXPECT_EQ(u32(fixed, 24), 0u) << "flags mask";
    EXPECT_EQ(u32(fixed, 28), 0u) << "flags";
    EXPECT_EQ(u32(fixed, 32), 4u) << "32-bit Windows";
    EXPECT_EQ(u32(fixed, 36), 1u) << "an application";
    EXPECT_EQ(u32(fixed, 40), 0u) << "subtype";
    EXPECT_EQ(u32(fixed, 44), 0u) << "date";
    EXPECT_EQ(u32(fixed, 48), 0u) << "date";

    // The keys must match in number and order before the children are picked by index.
    ASSERT_EQ(keys(root), (std::vector<std::string>{"VarFileInfo", "StringFileInfo"}));
    const VersionNode& var = root.children[0];
    ASSERT_EQ(keys(var), std::vector<std::string>{"Translation"});
    EXPECT_EQ(var.children[0].value, (Bytes{0x09, 0x04, 0xB0, 0x04})) << "0x0409, code page 1200";

    const VersionNode& strings = root.children[1];
    // The key is the translation pair in hexadecimal text: language 0409 and code page 04B0, which
    // is 1200.
    ASSERT_EQ(keys(strings), std::vector<std::string>{"040904B0"});
    // A vector of pairs, unlike a map, keeps the order and any duplicate, so both are part of the
    // comparison.
    std::vector<std::pair<std::string, std::string>> table;
    for (const VersionNode& entry : strings.children[0].children) table.emplace_back(entry.key, entry.text);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"CompanyName", "Quillmoor School"}, {"ProductName", "Zumblefitz"},   {"FileVersion", "2.00"},
        {"ProductVersion", "2.00"},          {"InternalName", "zumble"},      {"OriginalFilename", "zumble.exe"},
    };
    EXPECT_EQ(table, expected);
}

}  // namespace
