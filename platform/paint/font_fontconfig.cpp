// Font lookup through fontconfig: the face the system's configuration matches to a family name.
#ifndef _WIN32

#include "platform/paint/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>

namespace paint::detail {

namespace {

// fontconfig, initialised on first use and finished at exit, so that it gives its caches back
// (leak checkers otherwise report what its initialisation keeps).
bool fontconfig_ready() {
    static const bool ready = [] {
        if (FcInit() == FcFalse) return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ready;
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

std::optional<FaceLocation> look_up_face(const std::string& family, bool bold) {
    if (!fontconfig_ready()) return std::nullopt;
    const Pattern query(FcPatternCreate());
    if (!query) return std::nullopt;
    FcPatternAddString(query.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(query.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(query.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, query.get(), FcMatchPattern);
    FcDefaultSubstitute(query.get());

    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(nullptr, query.get(), &result));
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;

    FaceLocation found;
    found.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &found.index);
    found.index &= 0xFFFF;  // the high bits name an instance of a variable font
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        found.families.emplace_back(reinterpret_cast<const char*>(name));
    }
    return found;
}

}  // namespace paint::detail

#endif  // _WIN32
