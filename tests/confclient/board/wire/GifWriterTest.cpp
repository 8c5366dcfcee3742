// The GIF writer's file layout and LZW stream, and the octree quantizer's palette and mapping.
// These need no decoder, so they run natively under the sanitizers and under Wine alike; the
// round trips through an independent decoder are in the giflib tests (native only).
#include "GifFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace wire::gif;
using giftest::Bgr;
using giftest::Picture;

TEST(GifWriter, OnePixelFileIsTheGoldenSevenHundredNinetyNineBytes) {
    Picture p(1, 1);
    p.Set(0, 0, {10, 20, 30});
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodeBottomUpBgr(p.bytes.data(), 1, 1, p.stride, file));
    ASSERT_EQ(file.size(), 799u);
    const std::vector<uint8_t> head = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0xE7, 0, 0, 30, 20, 10};
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 16), head);
    // Every other table entry is black: the padding pixels of the row brought no colour.
    for (size_t i = 16; i < 781; ++i)
        ASSERT_EQ(file[i], 0) << "table byte " << i;
    const std::vector<uint8_t> descriptor = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 781, file.begin() + 791), descriptor);
    // Code size 8, one sub-block of the codes clear, 0, end at 9 bits, the zero block, the trailer.
    const std::vector<uint8_t> tail = {0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00, 0x3B};
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 791, file.end()), tail);
}

TEST(GifWriter, EmptyOrShortPicturesAreRefused) {
    const std::vector<uint8_t> pixels(64, 1);
    PaletteEntry palette[256];
    giftest::GreyPalette(palette);
    std::vector<uint8_t> file = {1, 2, 3};
    struct Row {
        const char *name;
        int width, height;
        size_t stride;
    } rows[] = {{"width 0", 0, 4, 12},
                {"height 0", 4, 0, 12},
                {"negative", -1, 4, 12},
                {"stride one short", 4, 4, 11},
                {"wider than 16 bits", 65536, 1, 65536 * 3}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        if (r.stride * static_cast<size_t>(r.height > 0 ? r.height : 1) <= pixels.size()) {
            EXPECT_FALSE(EncodeBottomUpBgr(pixels.data(), r.width, r.height, r.stride, file));
        }
        EXPECT_FALSE(EncodeIndices(pixels.data(), r.width, r.height, r.stride / 3, palette, file));
    }
    EXPECT_FALSE(EncodeBottomUpBgr(nullptr, 1, 1, 4, file));
    EXPECT_TRUE(file.empty());
}

// Sizes within the format's 16 bits whose packed copy (width x height x 3 bytes) or rows
// (stride x height) need more than 32 bits are refused before any row is read: on a 32-bit
// build the products would wrap to a small allocation.
TEST(GifWriter, SizesWhoseProductsLeaveThirtyTwoBitsAreRefused) {
    const std::vector<uint8_t> pixels(64, 1);
    std::vector<uint8_t> file = {1};
    const struct {
        const char *name;
        int width, height;
        size_t stride;
    } rows[] = {{"40000 x 40000", 40000, 40000, 120000},
                {"65535 x 65535", 65535, 65535, 65535 * 3 + 3},
                {"a narrow picture with a huge stride", 4, 65535, size_t{1} << 20}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(EncodeBottomUpBgr(pixels.data(), r.width, r.height, r.stride, file));
        EXPECT_TRUE(file.empty());
    }
}

TEST(GifWriter, NoiseFillsTheTableAndTheDataGoesIn254ByteSubBlocks) {
    const int w = 200, h = 200;
    const std::vector<uint8_t> indices = giftest::NoiseIndices(w, h, 39);
    PaletteEntry palette[256];
    giftest::GreyPalette(palette);
    std::vector<uint8_t> file;
    int clears = 0;
    ASSERT_TRUE(EncodeIndices(indices.data(), w, h, w, palette, file, &clears));
    EXPECT_GE(clears, 2); // the table filled and was cleared mid-stream, more than once
    bool wellFormed = false;
    const std::vector<size_t> blocks = giftest::SubBlockLengths(file, &wellFormed);
    EXPECT_TRUE(wellFormed);
    ASSERT_GT(blocks.size(), 10u);
    for (size_t i = 0; i + 1 < blocks.size(); ++i)
        ASSERT_EQ(blocks[i], 254u) << "sub-block " << i;
    EXPECT_GE(blocks.back(), 1u);
    EXPECT_LE(blocks.back(), 254u);
}

TEST(OctreeQuantizer, OneColourGivesOneEntryAndIndexZero) {
    const int w = 3, h = 2;
    std::vector<uint8_t> pixels;
    for (int i = 0; i < w * h; ++i)
        pixels.insert(pixels.end(), {50, 60, 70});
    std::vector<uint8_t> out(w * h, 0xEE);
    PaletteEntry palette[256];
    OctreeQuantizer q;
    ASSERT_TRUE(q.Quantize(pixels.data(), out.data(), w, h, 256, palette));
    EXPECT_EQ(q.ColourCount(), 1);
    EXPECT_EQ(std::vector<uint8_t>(w * h, 0), out);
    EXPECT_EQ(palette[0].blue, 50);
    EXPECT_EQ(palette[0].green, 60);
    EXPECT_EQ(palette[0].red, 70);
    for (int i = 1; i < 256; ++i)
        ASSERT_TRUE(palette[i].blue == 0 && palette[i].green == 0 && palette[i].red == 0) << i;
}

// 255 colours of four pixels each, in 255 different level-4 cubes, and two small colours of
// one and three pixels sharing the 256th cube: 257 leaves. The one-pixel leaf merges into its
// cube, which then takes the three-pixel leaf in, leaving 256 colours.
TEST(OctreeQuantizer, TwoHundredFiftySevenLeavesMergeTheSmallestIntoItsParent) {
    auto big = [](int n) {
        return Bgr{static_cast<uint8_t>(((n & 15) << 4) + 4),
                   static_cast<uint8_t>((((n >> 4) & 15) << 4) + 4), 132};
    };
    const Bgr one = {0xF2, 0xF2, 132}, three = {0xFA, 0xF2, 132};
    std::vector<uint8_t> pixels;
    auto add = [&](Bgr c, int times) {
        for (int i = 0; i < times; ++i)
            pixels.insert(pixels.end(), {c.blue, c.green, c.red});
    };
    add(one, 1);
    for (int n = 0; n < 255; ++n)
        add(big(n), 4);
    add(three, 3);
    ASSERT_EQ(pixels.size(), 32u * 32u * 3u);
    std::vector<uint8_t> out(32 * 32);
    PaletteEntry palette[256];
    OctreeQuantizer q;
    ASSERT_TRUE(q.Quantize(pixels.data(), out.data(), 32, 32, 256, palette));
    EXPECT_EQ(q.ColourCount(), 256);
    auto same = [](const PaletteEntry &p, Bgr c) {
        return p.blue == c.blue && p.green == c.green && p.red == c.red;
    };
    for (int n = 0; n < 255; ++n) {
        SCOPED_TRACE(n);
        const size_t first = 1 + static_cast<size_t>(n) * 4;
        ASSERT_TRUE(same(palette[out[first]], big(n)));
        EXPECT_EQ(out[first], out[first + 3]);
    }
    // The merged cube's colour is the pixel-weighted average, rounded: (242 + 3 x 250 + 2) / 4.
    EXPECT_EQ(out[0], out[1 + 255 * 4]);
    EXPECT_TRUE(same(palette[out[0]], Bgr{248, 0xF2, 132}));
}

// A grey row cannot push white through the diffusion (20 at most per pixel, half of it applied),
// and the carried errors push white above 255 and black below 0, which must be clamped.
TEST(OctreeQuantizer, DiffusionIsLimitedToTwentyAndClampedToTheByte) {
    const int w = 16, h = 8;
    std::vector<uint8_t> pixels;
    auto add = [&](uint8_t v, int times) {
        for (int i = 0; i < times; ++i)
            pixels.insert(pixels.end(), {v, v, v});
    };
    add(100, 8);
    add(255, 8 + 64);
    add(0, 48);
    std::vector<uint8_t> out(w * h);
    PaletteEntry palette[256];
    OctreeQuantizer q;
    // Two colours: the grey leaf climbs into black's cube, whose average is (8 x 100 + 28) / 56.
    ASSERT_TRUE(q.Quantize(pixels.data(), out.data(), w, h, 2, palette));
    ASSERT_EQ(q.ColourCount(), 2);
    EXPECT_EQ(palette[0].red, 255);
    EXPECT_EQ(palette[1].red, 14);
    for (int i = 0; i < w * h; ++i) {
        SCOPED_TRACE(i);
        const uint8_t source = pixels[static_cast<size_t>(i) * 3];
        ASSERT_EQ(out[i], source == 255 ? 0 : 1);
    }
}

// Red 0 and red 8 sit in neighbouring cells; the centre of red 0's cell (4) is 4 from both, and
// red 8's entry comes first (children are numbered from 7 down), so it wins the tie.
TEST(OctreeQuantizer, NearestColourTiesGoToTheLowestIndex) {
    const std::vector<uint8_t> pixels = {4, 4, 0, 4, 4, 8};
    std::vector<uint8_t> out(2, 0xEE);
    PaletteEntry palette[256];
    OctreeQuantizer q;
    ASSERT_TRUE(q.Quantize(pixels.data(), out.data(), 2, 1, 256, palette));
    ASSERT_EQ(q.ColourCount(), 2);
    EXPECT_EQ(palette[0].red, 8);
    EXPECT_EQ(palette[1].red, 0);
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0}));
}

TEST(OctreeQuantizer, BadArgumentsAreRefused) {
    const uint8_t pixels[3] = {1, 2, 3};
    uint8_t out[1];
    PaletteEntry palette[256];
    OctreeQuantizer q;
    EXPECT_FALSE(q.Quantize(pixels, out, 1, 1, 0, palette));
    EXPECT_FALSE(q.Quantize(pixels, out, 1, 1, 257, palette));
    EXPECT_FALSE(q.Quantize(nullptr, out, 1, 1, 256, palette));
    EXPECT_FALSE(q.Quantize(pixels, out, -1, 1, 256, palette));
}

} // namespace
