// ScreenGrab.exe out.bmp [delay-ms]: saves the whole screen as an uncompressed 24-bit BMP, for
// make run's picture of the running client. Waits the delay first.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Copies the screen into a bitmap whose pixels this process can read directly, then writes two
// headers and those pixels. Returns 0 only if every write and the close succeed, 2 for a missing
// file name and 1 otherwise.
int wmain(int argc, wchar_t **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ScreenGrab out.bmp [delay-ms]\n");
        return 2;
    }
    if (argc > 2)
        ::Sleep(static_cast<DWORD>(_wtoi(argv[2])));
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    if (width <= 0 || height <= 0)
        return 1;
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up, as a BMP file stores it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void *bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    int status = 1;
    if (memory && bitmap) {
        // The old object is kept because a bitmap must be out of the device context before it is
        // deleted. The flush completes the batched copy before bits is read.
        const HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
        ::GdiFlush();
        // BMP rows are padded to a multiple of 4 bytes: a width of 1366 needs 4098 and takes 4100.
        const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
        const DWORD imageBytes = stride * static_cast<DWORD>(height);
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4D42;
        // The pixels follow both headers directly: 14 + 40 = 54 bytes.
        file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
        file.bfSize = file.bfOffBits + imageBytes;
        FILE *out = _wfopen(argv[1], L"wb");
        if (out) {
            const bool ok = std::fwrite(&file, sizeof(file), 1, out) == 1 &&
                            std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, out) == 1 &&
                            std::fwrite(bits, imageBytes, 1, out) == 1;
            // Buffered data may fail to reach the disk only at the close, so its result counts
            // too.
            status = std::fclose(out) == 0 && ok ? 0 : 1;
        }
        ::SelectObject(memory, old);
    }
    if (bitmap)
        ::DeleteObject(bitmap);
    if (memory)
        ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return status;
}
