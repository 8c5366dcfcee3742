/*
 * Turns the text drawing of a hand into the two one-bit masks of a monochrome cursor and creates
 * the cursor from them.
 */
#include "KitCursor.h"

#include <array>
#include <cstdint>

namespace {

constexpr int kSize = 32;

// The hand's shape, one text row per pixel row: '#' outline (black), '.' inside (white).
constexpr const char *kHand[] = {
    "      ####",
    "     #....#",
    "     #....#",
    "     #....#",
    "     #....#",
    "     #....####",
    "     #....#...####",
    "     #....#...#...###",
    "  ####....#...#...#..#",
    " #...#....#...#...#..#",
    " #...#....#...#...#..#",
    " #...#................#",
    "  #..#................#",
    "  #...................#",
    "   #..................#",
    "   #..................#",
    "    #................#",
    "    #................#",
    "     #..............#",
    "     #..............#",
    "      #............#",
    "      ##############",
};

} // namespace

HCURSOR CreateKitHandCursor() {
    // AND mask 1 = screen shows through; XOR mask 1 = white where AND is 0.
    std::array<uint8_t, kSize * kSize / 8> andMask;
    std::array<uint8_t, kSize * kSize / 8> xorMask;
    // Starts fully transparent, so short lines and the rows below the drawing need no padding.
    andMask.fill(0xFF);
    xorMask.fill(0x00);
    int row = 0;
    for (const char *line : kHand) {
        for (int x = 0; line[x] && x < kSize; ++x) {
            // A row is 32 / 8 = 4 bytes with the leftmost pixel in the top bit. Row 1, column 5 is
            // bit 37: byte 37 / 8 = 4, mask 0x80 >> 5 = 0x04.
            const size_t byte = static_cast<size_t>(row * kSize + x) / 8;
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            if (line[x] == '#' || line[x] == '.')
                andMask[byte] &= static_cast<uint8_t>(~bit);
            // Clearing the AND bit alone gives black; the inside also needs its XOR bit to turn
            // white.
            if (line[x] == '.')
                xorMask[byte] |= bit;
        }
        ++row;
    }
    return ::CreateCursor(::GetModuleHandleW(nullptr), 7, 1, kSize, kSize, andMask.data(), xorMask.data());
}
