// giflib as the independent decoder of the files our writer makes (tests, fuzzing and the
// benchmark only; never linked into a product binary).
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace giftest {

// Holds copies of the pixels and colours, so the result stays valid after giflib's own handle is
// closed. ok is set only on a full decode whose image has the size of the logical screen.
struct Decoded {
    bool ok = false;
    int error = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> indices; // top row first
    std::vector<GifColorType> colours;
};

inline Decoded DecodeWithGiflib(const std::vector<uint8_t> &file) {
    struct Reader {
        const std::vector<uint8_t> *bytes;
        size_t at;
    } reader{&file, 0};
    // Hands out at most what is left: asked for 16 bytes with 10 remaining it copies 10, and
    // giflib takes the short count as a read error. A negative request copies nothing.
    auto read = [](GifFileType *gif, GifByteType *to, int n) -> int {
        auto *r = static_cast<Reader *>(gif->UserData);
        const size_t left = r->bytes->size() - r->at;
        const size_t take = n < 0 ? 0 : (static_cast<size_t>(n) < left ? static_cast<size_t>(n) : left);
        std::memcpy(to, r->bytes->data() + r->at, take);
        r->at += take;
        return static_cast<int>(take);
    };
    Decoded d;
    GifFileType *gif = DGifOpen(&reader, read, &d.error);
    if (!gif)
        return d;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1 && gif->SColorMap) {
        const SavedImage &image = gif->SavedImages[0];
        d.width = image.ImageDesc.Width;
        d.height = image.ImageDesc.Height;
        // RasterBits and the colour map belong to gif, so they are copied before DGifCloseFile
        // releases them.
        d.indices.assign(image.RasterBits, image.RasterBits + static_cast<size_t>(d.width) * d.height);
        d.colours.assign(gif->SColorMap->Colors, gif->SColorMap->Colors + gif->SColorMap->ColorCount);
        d.ok = gif->SWidth == d.width && gif->SHeight == d.height;
    } else {
        d.error = gif->Error;
    }
    // A separate variable keeps the close result from overwriting the decode error in d.error.
    int closeError = 0;
    DGifCloseFile(gif, &closeError);
    return d;
}

} // namespace giftest
