// The marks of the sound file's clips, in milliseconds, as the tests expect them: clip i lies
// between marks i and i + 1; clips 0 to 25 are the letters a to z, clip 26 is every other
// character's.
#pragma once

#include <array>

namespace clips {

inline constexpr std::array<int, 28> kMarks = {0,     586,   1525,  2584,  2950,  4003,  4454,  6149,  7499,  8305,
                                               9406,  10611, 11051, 11952, 12994, 13597, 14574, 16053, 18104, 19166,
                                               20552, 21583, 22957, 24661, 25307, 26283, 27500, 28507};

}  // namespace clips
