// Files of our GIF writer read back by giflib: pictures of up to 256 cell-centre colours come
// back exactly at widths that need row padding, and noise that fills the code table (clear
// codes mid-stream) decodes to the indices it was made from. Native only (giflib).
#include "GiflibDecode.h"
#include "../wire/GifFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using namespace wire::gif;
using giftest::Picture;

TEST(GifRoundTrip, TwoHundredFiftySixCellCentreColoursComeBackExactlyAtEveryPadding) {
    for (const int width : {1, 5, 7, 4}) {
        SCOPED_TRACE(width);
        const int height = (256 + width - 1) / width;
        Picture p(width, height);
        for (int i = 0; i < width * height; ++i)
            p.Set(i % width, i / width, giftest::CellCentre(i % 256));
        std::vector<uint8_t> file;
        ASSERT_TRUE(EncodeBottomUpBgr(p.bytes.data(), width, height, p.stride, file));
        const giftest::Decoded d = giftest::DecodeWithGiflib(file);
        ASSERT_TRUE(d.ok) << "giflib error " << d.error;
        ASSERT_EQ(d.width, width);
        ASSERT_EQ(d.height, height);
        ASSERT_EQ(d.colours.size(), 256u);
        std::set<int> used;
        for (int i = 0; i < width * height; ++i) {
            const GifColorType &c = d.colours[d.indices[static_cast<size_t>(i)]];
            const giftest::Bgr want = giftest::CellCentre(i % 256);
            ASSERT_TRUE(c.Red == want.red && c.Green == want.green && c.Blue == want.blue) << "pixel " << i;
            used.insert(d.indices[static_cast<size_t>(i)]);
        }
        // The padding pixels of each row (and the DIB's row padding) brought no colour of their own.
        EXPECT_EQ(used.size(), 256u);
    }
}

TEST(GifRoundTrip, NoiseThatClearsTheTableMidStreamStillDecodes) {
    struct Row {
        int width, height;
    } rows[] = {{200, 200}, {1, 9000}, {333, 47}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.width);
        const std::vector<uint8_t> top =
            giftest::NoiseIndices(r.width, r.height, 7u + static_cast<uint32_t>(r.width));
        // Our writer reads bottom-up rows, with a stride wider than the picture.
        const size_t stride = static_cast<size_t>(r.width) + 3;
        std::vector<uint8_t> bottomUp(stride * static_cast<size_t>(r.height), 0xFF);
        for (int y = 0; y < r.height; ++y)
            std::copy_n(top.begin() + static_cast<long>(y) * r.width, r.width,
                        bottomUp.begin() + static_cast<long>((r.height - 1 - y) * stride));
        PaletteEntry palette[256];
        giftest::GreyPalette(palette);
        std::vector<uint8_t> file;
        int clears = 0;
        ASSERT_TRUE(EncodeIndices(bottomUp.data(), r.width, r.height, stride, palette, file, &clears));
        EXPECT_GE(clears, 1);
        const giftest::Decoded d = giftest::DecodeWithGiflib(file);
        ASSERT_TRUE(d.ok) << "giflib error " << d.error;
        EXPECT_EQ(d.indices, top);
    }
}

// Long runs of one index and a few long repeated strings: the table fills slowly through the
// probe path (key 0 included, from runs of index 0 behind prefix 0) and must still decode.
TEST(GifRoundTrip, RunsAndRepeatsDecode) {
    const int w = 640, h = 120;
    std::vector<uint8_t> top(static_cast<size_t>(w) * h);
    giftest::Lcg random(3);
    for (size_t i = 0; i < top.size(); ++i)
        top[i] = (i / 97) % 3 == 0 ? 0 : static_cast<uint8_t>(random.Next() & 3);
    std::vector<uint8_t> bottomUp(top.size());
    for (int y = 0; y < h; ++y)
        std::copy_n(top.begin() + static_cast<long>(y) * w, w,
                    bottomUp.begin() + static_cast<long>(h - 1 - y) * w);
    PaletteEntry palette[256];
    giftest::GreyPalette(palette);
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodeIndices(bottomUp.data(), w, h, w, palette, file));
    const giftest::Decoded d = giftest::DecodeWithGiflib(file);
    ASSERT_TRUE(d.ok) << "giflib error " << d.error;
    EXPECT_EQ(d.indices, top);
}

} // namespace
