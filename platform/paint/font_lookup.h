// The seam between the fonts and the system's font lookup: fontconfig on Linux
// (font_fontconfig.cpp); another system brings its own definition of look_up_face.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace paint::detail {

struct FaceLocation {
    std::string file;                   // the font file (with `bytes`: only a name for it)
    int index = 0;                      // the face's index in that file (a collection holds several)
    std::vector<std::string> families;  // every family name the face answers to
    // The file's bytes, where the system hands them over rather than a file to read (GDI).
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

// The face that the system's lookup answers for `family` (the best match it has, which may be of
// another family), or nothing when it knows no font at all.
std::optional<FaceLocation> look_up_face(const std::string& family, bool bold);

}  // namespace paint::detail
