/*
 * Captures screen frames as bitmap bits and mixes queued voice blocks for a recorder. Prepare
 * builds a memory DC and bitmap and fixes the frame format; ScreenFrameGrab then copies the screen
 * into that bitmap, draws the cursor and reads the bits out, so the frame size stays constant
 * until Release. Sound takes a separate path: QueueAudio appends copies per channel and
 * AudioBlockMix takes them off again, touching none of the picture state.
 */
#include "record/RecorderMedia.h"

#include "shell/ClientLog.h"

#include <cstring>
#include <new>

namespace vr = wire::videorec;

BOOL CRecorderMedia::Prepare(const Area &wanted) {
    Release();
    area = wanted;
    area.width = vr::EvenDown(wanted.width);
    area.height = vr::EvenDown(wanted.height);
    // Checked after the rounding, so a side of 1 becomes 0 and is refused too.
    if (area.width <= 0 || area.height <= 0)
        return FALSE;
    const HDC screen = ::GetDC(area.captureWindow);
    if (!screen)
        return FALSE;
    memoryDc.Reset(::CreateCompatibleDC(screen));
    bitmap.Reset(::CreateCompatibleBitmap(screen, area.width, area.height));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With no bit buffer and a zero biBitCount, GetDIBits only fills in the header, which gives
    // the colour depth of the bitmap.
    const BOOL described = bitmap && ::GetDIBits(screen, bitmap.Get(), 0, static_cast<UINT>(area.height),
                                                 nullptr, &info, DIB_RGB_COLORS);
    ::ReleaseDC(area.captureWindow, screen);
    if (!memoryDc || !bitmap || !described) {
        Release();
        return FALSE;
    }
    format = info.bmiHeader;
    format.biCompression = BI_RGB;
    format.biHeight = area.height; // bottom-up rows
    // Rows are padded to 4 bytes: 1366 pixels of 24 bits are 32784 bits, which rounds up to 1025
    // DWORDs or 4100 bytes a row.
    format.biSizeImage = static_cast<DWORD>(((area.width * format.biBitCount + 31) / 32) * 4 * area.height);
    oldBitmap = ::SelectObject(memoryDc.Get(), bitmap.Get());
    return TRUE;
}

void CRecorderMedia::Release() {
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    if (memoryDc && oldBitmap)
        ::SelectObject(memoryDc.Get(), oldBitmap);
    oldBitmap = nullptr;
    memoryDc.Reset();
    bitmap.Reset();
}

BOOL CRecorderMedia::ScreenFrameGrab(BYTE *out, DWORD size) {
    if (!memoryDc || !out || size < format.biSizeImage)
        return FALSE;
    RECT rect{};
    const bool window = area.captureWindow && ::IsWindow(area.captureWindow);
    if (window)
        ::GetWindowRect(area.captureWindow, &rect);
    // The desktop's DC while the window can be seen, else the whole screen's.
    const HWND from = window && !::IsIconic(area.captureWindow) ? ::GetDesktopWindow() : nullptr;
    const HDC screen = ::GetDC(from);
    if (!screen)
        return FALSE;
    // Mode 0 reads the window's position anew for each frame and so follows a moved window; a
    // window that is gone leaves the origin at 0, 0.
    const int sx = area.mode == 0 ? rect.left : area.x;
    const int sy = area.mode == 0 ? rect.top : area.y;
    ::BitBlt(memoryDc.Get(), 0, 0, area.width, area.height, screen, sx, sy, SRCCOPY);
    ::ReleaseDC(from, screen);

    CURSORINFO cursor{};
    cursor.cbSize = sizeof(cursor);
    if (::GetCursorInfo(&cursor) && cursor.hCursor) {
        POINT at = cursor.ptScreenPos;
        if (area.mode == 0 && window) {
            ::ScreenToClient(area.captureWindow, &at);
        } else if (area.mode == 2) {
            const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
            // With a monitor to the left starting at -1280, x -1000 becomes 280; otherwise, beside
            // a primary 1920 wide, x 2000 becomes 80.
            at.x -= left < 0 ? left : ::GetSystemMetrics(SM_CXSCREEN);
        }
        ICONINFO icon{};
        if (::GetIconInfo(cursor.hCursor, &icon)) {
            // GetIconInfo hands over copies of both bitmaps; kept, they would use up GDI handles
            // frame by frame.
            if (icon.hbmMask)
                ::DeleteObject(icon.hbmMask);
            if (icon.hbmColor)
                ::DeleteObject(icon.hbmColor);
            at.x -= static_cast<LONG>(icon.xHotspot);
            at.y -= static_cast<LONG>(icon.yHotspot);
            if (vr::CursorDrawn(at.x, at.y, area.width, area.height))
                ::DrawIcon(memoryDc.Get(), at.x, at.y, cursor.hCursor);
        }
    }
    BITMAPINFO info{};
    info.bmiHeader = format;
    return ::GetDIBits(memoryDc.Get(), bitmap.Get(), 0, static_cast<UINT>(area.height), out, &info,
                       DIB_RGB_COLORS) != 0;
}

void CRecorderMedia::QueueAudio(WORD channel, const void *pcm, UINT length) {
    if (!pcm || !vr::AcceptAudioBlock(channel, length)) {
        AddLog(LOG_DEBUG, L"[CRecorderMedia::QueueAudio] block of channel %u, %u bytes: dropped", channel,
               length);
        return;
    }
    try {
        // Copied before the lock is taken, to hold it briefly; bytes past kAudioBlockBytes are
        // ignored.
        std::vector<uint8_t> block(static_cast<const uint8_t *>(pcm),
                                   static_cast<const uint8_t *>(pcm) + vr::kAudioBlockBytes);
        classlib::ScopedLock lock(queueLock);
        queues[channel].push_back(std::move(block));
    } catch (const std::bad_alloc &) {
        AddLog(LOG_ERROR, L"[CRecorderMedia::QueueAudio] no memory for a block of channel %u", channel);
    }
}

std::array<uint8_t, vr::kAudioBlockBytes> CRecorderMedia::AudioBlockMix() {
    // The blocks are moved out under the lock and mixed outside it. They must outlive the mix,
    // which reads them through plain pointers.
    std::vector<std::vector<uint8_t>> heads;
    {
        classlib::ScopedLock lock(queueLock);
        for (auto &q : queues) {
            if (q.empty())
                continue;
            heads.push_back(std::move(q.front()));
            q.pop_front();
        }
    }
    std::vector<const uint8_t *> blocks;
    for (const auto &h : heads)
        blocks.push_back(h.data());
    return vr::MixAudioBlocks(blocks);
}

void CRecorderMedia::ClearQueues() {
    classlib::ScopedLock lock(queueLock);
    for (auto &q : queues)
        q.clear();
}
