// The annotated-screen GIF: a 1920 x 1080 picture quantized to 256 colours and encoded, in MB/s
// of 24-bit input; then our LZW coder against giflib's on the same indices (time and size, as
// ratios). The picture is a desktop-like mix: flat windows, a gradient, text-like noise and
// pen strokes.
#include "wire/GifFixture.h"

#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The generator starts from a constant seed, so each run measures the same picture. Later layers
// overwrite earlier ones at a pixel: gradient, window, text, strokes.
giftest::Picture DesktopLike() {
    giftest::Picture p(1920, 1080);
    giftest::Lcg random(1920);
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            giftest::Bgr c{static_cast<uint8_t>(x * 255 / 1919), static_cast<uint8_t>(y * 255 / 1079), 96};
            if (x > 200 && x < 1100 && y > 100 && y < 800)
                c = {240, 240, 240}; // a window
            // Bands of 14 rows alternate: rows 141 to 153 give y / 14 = 10 and may hold text, rows
            // 154 to 167 give 11 and stay blank. The random draw comes last, so only pixels inside
            // a text band advance the generator.
            if (x > 220 && x < 1080 && y > 140 && y < 780 && (y / 14) % 2 == 0 && random.Next() < 60)
                c = {20, 20, 20}; // its text
            // Adding 4000 keeps the left side of % positive, since x - y can fall to -1079.
            // Without it x = 0, y = 100 would give -100, which is below 4, and nearly the whole
            // lower left would turn into stroke.
            if ((x - y + 4000) % 300 < 4)
                c = {0, 0, 255}; // pen strokes
            p.Set(x, y, c);
        }
    return p;
}

// giflib's output callback: UserData is the vector given to EGifOpen, and returning n reports the
// whole block as written.
int WriteToVector(GifFileType *gif, const GifByteType *data, int n) {
    auto *out = static_cast<std::vector<uint8_t> *>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

// Appends to out without clearing it. The rows in topDown must be exactly w bytes apart.
bool GiflibEncode(const std::vector<uint8_t> &topDown, int w, int h, std::vector<uint8_t> &out) {
    int error = 0;
    GifFileType *gif = EGifOpen(&out, WriteToVector, &error);
    if (!gif)
        return false;
    // An all-black palette is enough, because LZW codes only the indices and the table takes 256
    // entries whatever its colours.
    GifColorType colours[256] = {};
    ColorMapObject *map = GifMakeMapObject(256, colours);
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType *>(topDown.data() + static_cast<size_t>(y) * w), w) ==
             GIF_OK;
    GifFreeMapObject(map);
    // The close stands before ok in the condition so that it runs even after a failed line; it
    // also writes the end of the file.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    return ok;
}

} // namespace

int main() {
    const giftest::Picture picture = DesktopLike();
    const int runs = 5;
    std::vector<uint8_t> file;
    const auto t0 = Clock::now();
    for (int i = 0; i < runs; ++i)
        if (!wire::gif::EncodeBottomUpBgr(picture.bytes.data(), 1920, 1080, picture.stride, file))
            return 1;
    const double whole = std::chrono::duration<double>(Clock::now() - t0).count() / runs;
    const double megabytes = 1920.0 * 1080.0 * 3.0 / 1e6;
    std::printf("gif: 1920x1080 quantize + encode  %.1f ms  %.1f MB/s of 24-bit input  (file %zu bytes)\n",
                whole * 1e3, megabytes / whole, file.size());

    // The same indices for both coders: ours reads bottom-up rows, giflib takes them top down.
    const int w = 1920, h = 1080;
    const int padded = wire::gif::PaddedWidth(w);
    std::vector<uint8_t> packed(static_cast<size_t>(padded) * h * 3),
        indices(static_cast<size_t>(padded) * h);
    // Copied row by row because the picture's stride and the padded row length may differ; any
    // padding pixels stay zero.
    for (int y = 0; y < h; ++y)
        std::copy_n(picture.bytes.begin() + static_cast<long>(y * picture.stride), w * 3,
                    packed.begin() + static_cast<long>(y) * padded * 3);
    wire::gif::PaletteEntry palette[256];
    wire::gif::OctreeQuantizer q;
    if (!q.Quantize(packed.data(), indices.data(), padded, h, 256, palette))
        return 1;
    std::vector<uint8_t> topDown(static_cast<size_t>(w) * h);
    // Row 0 of the output comes from row 1079 of the indices, and the padding columns are dropped.
    for (int y = 0; y < h; ++y)
        std::copy_n(indices.begin() + static_cast<long>(h - 1 - y) * padded, w,
                    topDown.begin() + static_cast<long>(y) * w);

    std::vector<uint8_t> ours, theirs;
    const auto t1 = Clock::now();
    for (int i = 0; i < runs; ++i)
        if (!wire::gif::EncodeIndices(indices.data(), w, h, static_cast<size_t>(padded), palette, ours))
            return 1;
    const double oursTime = std::chrono::duration<double>(Clock::now() - t1).count() / runs;
    const auto t2 = Clock::now();
    for (int i = 0; i < runs; ++i) {
        // Without this the callback would append all five files and inflate the reported size.
        theirs.clear();
        if (!GiflibEncode(topDown, w, h, theirs))
            return 1;
    }
    const double theirsTime = std::chrono::duration<double>(Clock::now() - t2).count() / runs;
    const double pixels = static_cast<double>(w) * h / 1e6;
    std::printf(
        "gif: LZW ours %.1f ms (%.1f Mpixel/s, %zu bytes), giflib %.1f ms (%.1f Mpixel/s, %zu bytes)\n",
        oursTime * 1e3, pixels / oursTime, ours.size(), theirsTime * 1e3, pixels / theirsTime, theirs.size());
    // A speed ratio above 1 means ours is faster: 10 ms against 20 ms prints 2.00. A size ratio
    // below 1 means our output is smaller.
    std::printf("gif: LZW speed ratio ours/giflib %.2f, size ratio ours/giflib %.3f\n", theirsTime / oursTime,
                static_cast<double>(ours.size()) / static_cast<double>(theirs.size()));
    return 0;
}
