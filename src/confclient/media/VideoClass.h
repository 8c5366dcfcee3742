// CVideoClass: the base of the video windows (the own video's CSVideoDlg; the received panes
// later). It keeps the window's throughput (frames and bytes since a start tick, read as frames
// per second and kilobits per second), a once-a-second ticker, and steers a participant's
// camera with the mouse over the picture: zones of the picture, their cursors, and the dispatch
// to the kind of camera. User-interface thread. The tick source can be replaced (tests).
#pragma once

#include "shell/VLConfDialog.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <functional>

class CVideoClass : public CVLConfDialog {
public:
    using TickSource = std::function<uint32_t()>;

    // Camera move codes, shared with the camera pad and command 510.
    enum MoveCode : int {
        kMoveNone = -1,
        kMoveUp = 0,
        kMoveDown = 1,
        kMoveLeft = 2,
        kMoveRight = 3,
        kMoveStop = 4,
        kZoomIn = 5,
        kZoomOut = 6,
        kZoomStop = 7,
    };
    // Cursors of the language library.
    static constexpr UINT kCursorDragging = 10354;
    static constexpr UINT kCursorControl = 10355;
    static constexpr UINT kCursorDown = 10789;
    static constexpr UINT kCursorLeft = 10790;
    static constexpr UINT kCursorRight = 10791;
    static constexpr UINT kCursorUp = 10792;
    static constexpr UINT kCursorZoom = 10793;
    // The session's repeat of a held DirectShow camera move.
    static constexpr UINT_PTR kCameraRepeatTimer = 1254;
    static constexpr UINT kCameraRepeatMs = 100;

    CVideoClass(UINT templateId, classlib::CWnd *parent);

    void SetTickSource(TickSource source);

    // Statistics: one frame of `bytes`; counts and start tick back to zero and now.
    void CountPacket(uint32_t bytes);
    void ResetStats();
    // Frames per second and kilobits (1024 bits) per second since the start tick, rounded;
    // 0 in the start tick's own millisecond.
    uint32_t GetFps() const;
    uint32_t GetKbps() const;
    // The ticker: whole seconds since the base tick; the base advances by them, the remainder
    // is kept.
    void StartSecondTick();
    uint32_t TakeElapsedSeconds();

    // One of the session's prepared placeholder pictures as a control takes it: the bits, their
    // byte count as they were read out, and the size they were drawn at.
    struct Placeholder {
        BYTE *bits = nullptr;
        long bytes = 0;
        short width = 0;
        short height = 0;
    };
    // Placeholder `index` (0 to 17), none when it is out of range or was not loaded.
    static std::optional<Placeholder> GetPlaceholder(int index);
    // The black variants of the placeholders apply: the grid is in presentation mode and either
    // shows the video view (not coming from room type 1) or floats over another view.
    static bool BlackPlaceholders();
    // The media-share panes' background: white, with the session's media-share picture centred
    // at its own size.
    static void DrawMediaShareBackground(HDC dc, const RECT &client);

    // The move code of a point of the picture (left, top, right, bottom), or kMoveNone.
    static int HitTestZone(BOOL zoomable, BOOL pressed, int left, int top, int right, int bottom, int x,
                           int y, BOOL allowVertical);
    // Shows the zone's cursor; the control cursor for others when the local user may steer.
    void SetZoneCursor(int code);
    // Steers the camera of the participant on `channel` by the mouse message; the point is in
    // the picture's coordinates. Always 0.
    int OnCameraMouse(const MSG &message, WORD channel, const RECT &picture, POINT point, BOOL allowVertical);

    // Turn the window's own library camera towards a point of the picture.
    virtual void MoveCameraToPoint(int x, int y) = 0;
    // One pan, tilt or zoom step of the window's own camera; -1 is the session's held code.
    virtual void DriveCamera(int ignored, int code) = 0;

protected:
    uint32_t Now() const;

    BOOL serialMove = FALSE;
    uint32_t startTick = 0;
    uint32_t frameCount = 0;
    uint32_t byteCount = 0;
    uint32_t secondTickBase = 0;

private:
    TickSource tick;
};
