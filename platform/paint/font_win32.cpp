// Font lookup through GDI: the face that the system's font mapper picks for a family name, bold
// or not, in the ANSI character set, and that face's font file as GDI hands it over.
//
// The mapper answers every name with its nearest face, so the answer names the family it really
// is (GetTextFace) and the caller decides whether that is the family it asked for. A face the
// painter can't draw (a bitmap or vector font, which have no font file data) is no answer.
#ifdef _WIN32

#include "platform/paint/font_lookup.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace paint::detail {

namespace {

constexpr DWORD kCollection = 0x66637474;  // 'ttcf' as GetFontData takes a table tag

std::wstring widen(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string narrow(const std::wstring& wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

// `size` bytes of the selected face's data from the start of `table` (0: the face's own file,
// or for a collection its part of it), or nothing.
std::vector<std::uint8_t> font_data(HDC dc, DWORD table) {
    const DWORD size = GetFontData(dc, table, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0) return {};
    std::vector<std::uint8_t> bytes(size);
    if (GetFontData(dc, table, 0, bytes.data(), size) != size) return {};
    return bytes;
}

std::uint32_t big_endian32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Which face of a collection file the selected face is: the one whose table directory is the
// one GDI gives for the face itself. -1 when none is.
int face_in_collection(const std::vector<std::uint8_t>& collection, const std::vector<std::uint8_t>& face) {
    if (collection.size() < 12 || face.size() < 12) return -1;
    const std::size_t tables = std::size_t{face[4]} << 8 | face[5];
    const std::size_t directory = std::min(face.size(), 12 + 16 * tables);
    const std::uint32_t faces = big_endian32(collection, 8);
    for (std::uint32_t i = 0; i < faces && 12 + 4 * std::size_t{i} + 4 <= collection.size(); ++i) {
        const std::size_t at = big_endian32(collection, 12 + 4 * std::size_t{i});
        if (at + directory <= collection.size() &&
            std::equal(face.begin(), face.begin() + static_cast<std::ptrdiff_t>(directory),
                       collection.begin() + static_cast<std::ptrdiff_t>(at))) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

std::optional<FaceLocation> look_up_face(const std::string& family, bool bold) {
    LOGFONTW wanted{};
    wanted.lfHeight = -48;  // any size: only the face matters
    wanted.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    wanted.lfCharSet = ANSI_CHARSET;
    wanted.lfOutPrecision = OUT_TT_PRECIS;  // of faces alike, the one with outlines
    wanted.lfQuality = DEFAULT_QUALITY;
    wanted.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    std::wcsncpy(wanted.lfFaceName, widen(family).c_str(), LF_FACESIZE - 1);

    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontIndirectW(&wanted);
    if (dc == nullptr || font == nullptr) {
        if (font != nullptr) DeleteObject(font);
        if (dc != nullptr) DeleteDC(dc);
        return std::nullopt;
    }
    const HGDIOBJ replaced = SelectObject(dc, font);

    std::optional<FaceLocation> found;
    wchar_t face_name[LF_FACESIZE] = L"";
    std::vector<std::uint8_t> face = font_data(dc, 0);
    if (GetTextFaceW(dc, LF_FACESIZE, face_name) > 0 && !face.empty()) {
        FaceLocation location;
        location.families = {narrow(face_name)};
        location.file = "gdi:" + location.families.front() + (bold ? ":bold" : "");
        if (std::vector<std::uint8_t> collection = font_data(dc, kCollection); !collection.empty()) {
            location.index = face_in_collection(collection, face);
            face = std::move(collection);
        }
        if (location.index >= 0) {
            location.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(face));
            found = std::move(location);
        }
    }

    SelectObject(dc, replaced);
    DeleteObject(font);
    DeleteDC(dc);
    return found;
}

}  // namespace paint::detail

#endif  // _WIN32
