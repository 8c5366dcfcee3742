// Writes a Windows bitmap as a GIF87a file: the bitmap is read into 24-bit rows here, and the
// portable writer quantizes it to 256 colours and builds the file. One object per file, on the
// caller's stack. User-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

class CClipToGif {
public:
    CClipToGif() = default;
    virtual ~CClipToGif() = default;

    // FALSE for a null bitmap or path, a bitmap that cannot be read, an empty bitmap, or a file
    // that cannot be written in full (a partly written file is deleted).
    BOOL WriteGifFile(HBITMAP bitmap, LPCWSTR path);

    // The bitmap's pixels as bottom-up 24-bit rows of ((width x 24 + 31) / 32) x 4 bytes. The
    // bitmap must not be selected into a DC.
    static BOOL ReadBitmapRows(HBITMAP bitmap, int &width, int &height, size_t &stride,
                               std::vector<uint8_t> &rows);
};

// Writes bytes to a new file; a failed or short write deletes the file. FALSE then.
BOOL WriteWholeFile(LPCWSTR path, const void *data, size_t size);
