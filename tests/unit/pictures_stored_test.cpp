// Every stored picture of the build decodes, at the size its holder shows it.
#include "assets/stored.h"
#include "platform/pictures/picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The width and height are the expected ones, written out by hand here so that the decoder's
// answer is checked against something independent of it.
struct Stored {
    std::string name;
    int width;
    int height;
};

std::vector<Stored> stored_gifs() {
    std::vector<Stored> all = {{"Mainpic.gif", 460, 312}, {"imgtitle.gif", 460, 312},
                               {"imgtiko.gif", 86, 86},   {"imgmirel.gif", 86, 86},
                               {"Image1.gif", 36, 35},    {"Image2.gif", 36, 35}};
    // The two-digit format gives imgarray00.gif to imgarray25.gif, one per letter card, each the
    // size of the main picture.
    for (int i = 0; i < 26; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "imgarray%02d.gif", i);
        all.push_back({name, 460, 312});
    }
    return all;
}

TEST(StoredPictures, EveryGifDecodesAtItsSize) {
    for (const Stored& s : stored_gifs()) {
        // Adds the file name to a failure, since the size checks alone would not tell which file
        // of the loop was wrong.
        SCOPED_TRACE(s.name);
        const auto p = pictures::decode_gif(assets::stored_file("Form1/" + s.name));
        EXPECT_EQ(p->width(), s.width);
        EXPECT_EQ(p->height(), s.height);
        EXPECT_TRUE(p->indexed());
    }
}

TEST(StoredPictures, BackgroundPhotographDecodesAtItsSize) {
    const auto p = pictures::decode_jpeg(assets::stored_file("Form1/Image3.jpg"));
    EXPECT_EQ(p->width(), 589);
    EXPECT_EQ(p->height(), 341);
}

TEST(StoredPictures, WindowIconHoldsBothSizesLargeFirst) {
    const auto images = pictures::decode_icon(assets::stored_file("Form1/Form1.ico"));
    // An ASSERT, because the lines below index both images and must not run with fewer than two.
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->width(), 32);
    EXPECT_EQ(images[0]->height(), 32);
    EXPECT_EQ(images[1]->width(), 16);
    EXPECT_EQ(images[1]->height(), 16);
}

}  // namespace
