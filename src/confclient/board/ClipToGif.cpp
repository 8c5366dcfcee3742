#include "ClipToGif.h"

#include "board/wire/GifEncoder.h"
#include "classlib/Gdi.h"
#include "classlib/Unique.h"
#include "shell/ClientLog.h"

BOOL WriteWholeFile(LPCWSTR path, const void *data, size_t size) {
    const HANDLE file =
        ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    const auto *bytes = static_cast<const uint8_t *>(data);
    size_t done = 0;
    bool ok = true;
    while (ok && done < size) {
        const DWORD chunk = size - done > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size - done);
        DWORD written = 0;
        ok = ::WriteFile(file, bytes + done, chunk, &written, nullptr) && written == chunk;
        done += written;
    }
    ok = ::CloseHandle(file) && ok;
    if (!ok)
        ::DeleteFileW(path); // a short file is worse than none: it would look like a picture
    return ok ? TRUE : FALSE;
}

BOOL CClipToGif::ReadBitmapRows(HBITMAP bitmap, int &width, int &height, size_t &stride,
                                std::vector<uint8_t> &rows) {
    BITMAP description = {};
    if (!bitmap || ::GetObjectW(bitmap, sizeof(description), &description) == 0)
        return FALSE;
    width = description.bmWidth;
    height = description.bmHeight;
    if (width <= 0 || height <= 0)
        return FALSE;
    // The row stride of a 24-bit DIB; the header's image size divided by the height is not one
    // when a driver leaves the size 0 or pads differently.
    const uint64_t wideStride = ((static_cast<uint64_t>(width) * 24 + 31) / 32) * 4;
    // The rows take stride x height bytes; a product beyond 32 bits would wrap on a 32-bit build.
    if (wideStride * static_cast<uint64_t>(height) > UINT32_MAX) {
        AddLog(LOG_ERROR, L"[CClipToGif] a %d x %d picture is too large", width, height);
        return FALSE;
    }
    stride = static_cast<size_t>(wideStride);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    rows.assign(stride * static_cast<size_t>(height), 0);
    classlib::WindowDC screen(nullptr);
    const int read =
        ::GetDIBits(screen.Get(), bitmap, 0, static_cast<UINT>(height), rows.data(), &info, DIB_RGB_COLORS);
    return read == height ? TRUE : FALSE;
}

BOOL CClipToGif::WriteGifFile(HBITMAP bitmap, LPCWSTR path) {
    if (!bitmap || !path)
        return FALSE;
    int width = 0, height = 0;
    size_t stride = 0;
    std::vector<uint8_t> rows;
    if (!ReadBitmapRows(bitmap, width, height, stride, rows))
        return FALSE;
    std::vector<uint8_t> file;
    if (!wire::gif::EncodeBottomUpBgr(rows.data(), width, height, stride, file))
        return FALSE;
    return WriteWholeFile(path, file.data(), file.size());
}
