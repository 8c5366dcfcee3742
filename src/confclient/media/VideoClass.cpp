/*
 * Gives a video window its throughput figures, a seconds ticker, placeholder pictures and mouse
 * steering of a participant's camera. CountPacket adds up frames and bytes, and the rates are
 * worked out on demand from the time since ResetStats. For steering, OnCameraMouse finds the
 * camera type of the channel, turns the point into a move code with HitTestZone and passes it to
 * the window's own camera, the camera pad or the connection. Held moves are recorded in the
 * session's camRepeat, which a timer on the main window serves, while serialMove marks a press on
 * a serial camera.
 */
#include "VideoClass.h"

#include "CamControlDlg.h"
#include "RoomVideoViewDlg.h"

#include "classlib/WinApp.h"
#include "net/VLInterface.h"
#include "people/RoomUserInfo.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include <windowsx.h>

namespace {

// The sign test must come first: a myChannel of -1 would become 65535 in the cast and match
// channel 0xFFFF.
bool IsOwnChannel(const IConfDlg *s, WORD channel) {
    return s && s->myChannel >= 0 && channel == static_cast<WORD>(s->myChannel);
}

// The participant's camera type: his own when the room told none for him.
int CameraTypeOf(const IConfDlg *s, WORD channel) {
    if (!s)
        return 0;
    // The size test also guards the index below; a channel beyond the table falls back to the own
    // type.
    if (IsOwnChannel(s, channel) || channel >= s->camState.channelType.size())
        return s->camState.ownType;
    const uint16_t type = s->camState.channelType[channel];
    // 0xFFFF is the reset mark of a channel, not a type.
    return type != 0 && type != 0xFFFF ? type : s->camState.ownType;
}

// Steering is not offered to anyone in a picture-in-picture room of two.
bool MayDriveCamera(const IConfDlg *s) {
    return s && s->HasControlRight(0xFFFF) && !(s->IsPipRoom(0) && s->roomUserCount <= 2);
}

// If the cursor cannot be loaded, the present one stays. Cursors loaded this way are shared and
// need no destroying.
void ShowCursor(UINT id) {
    if (HCURSOR cursor = ::LoadCursorW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(id)))
        ::SetCursor(cursor);
}

} // namespace

// The result points into the session's buffer and copies no bits, so it must not be used after the
// session frees or replaces that buffer.
std::optional<CVideoClass::Placeholder> CVideoClass::GetPlaceholder(int index) {
    const IConfDlg *s = g_pConfDlg;
    if (!s || index < 0 || static_cast<size_t>(index) >= s->imageBuffers.size())
        return std::nullopt;
    const auto i = static_cast<size_t>(index);
    if (!s->imageBuffers[i] || s->imageBufferBytes[i] <= 0)
        return std::nullopt;
    const SIZE size = IConfDlg::PlaceholderSize(i);
    return Placeholder{s->imageBuffers[i], s->imageBufferBytes[i], static_cast<short>(size.cx),
                       static_cast<short>(size.cy)};
}

bool CVideoClass::BlackPlaceholders() {
    const IConfDlg *s = g_pConfDlg;
    const CRoomVideoViewDlg *grid = s ? s->videoView : nullptr;
    return grid && grid->fullScreen &&
           ((s->viewMode == 0 && s->previousRoomType != 1) || (s->viewMode != 0 && grid->floating));
}

void CVideoClass::DrawMediaShareBackground(HDC dc, const RECT &client) {
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    IConfDlg *s = g_pConfDlg;
    if (!s || !s->mediaShareBackground.IsLoaded())
        return;
    CBLPictureEx &picture = s->mediaShareBackground;
    // A picture wider than the window gets a negative offset: 400 in 300 gives -50, so its middle
    // stays in view and both edges are cut.
    const int x = (client.right - client.left - picture.width) / 2;
    const int y = (client.bottom - client.top - picture.height) / 2;
    picture.Draw(dc, client.left + x, client.top + y);
}

CVideoClass::CVideoClass(UINT templateId, classlib::CWnd *parent) : CVLConfDialog(templateId, parent) {
    ResetStats();
}

// The old start tick means nothing on the new clock, hence the reset. The ticker's base is not
// touched, so StartSecondTick has to be called afterwards to use it with the new source.
void CVideoClass::SetTickSource(TickSource source) {
    tick = std::move(source);
    ResetStats();
}

// Milliseconds in 32 bits, which wrap after about 49.7 days. Callers subtract unsigned, so an
// interval across one wrap is still right: from 0xFFFFFF00 to 0x100 is 512.
uint32_t CVideoClass::Now() const {
    return tick ? tick() : static_cast<uint32_t>(::GetTickCount());
}

void CVideoClass::CountPacket(uint32_t bytes) {
    ++frameCount;
    byteCount += bytes;
}

void CVideoClass::ResetStats() {
    startTick = Now();
    frameCount = 0;
    byteCount = 0;
}

uint32_t CVideoClass::GetFps() const {
    const uint32_t elapsed = Now() - startTick;
    if (elapsed == 0)
        return 0;
    // Floating point keeps frames x 1000 from overflowing, and the added 0.5 rounds: 76 frames in
    // 2500 ms are 30.4, so 30.
    return static_cast<uint32_t>(static_cast<double>(frameCount) * 1000.0 / elapsed + 0.5);
}

uint32_t CVideoClass::GetKbps() const {
    const uint32_t elapsed = Now() - startTick;
    if (elapsed == 0)
        return 0;
    // In 64 bits: bytes x 125 passes 32 bits after about 34 MB, a few minutes of video.
    const uint64_t bits = static_cast<uint64_t>(byteCount) * 125u;
    // Bytes x 8 / 1024 over ms / 1000 reduces to bytes x 125 over ms x 16. For example 128000
    // bytes in 1000 ms give 16000000 / 16000 = 1000.
    const uint64_t per = static_cast<uint64_t>(elapsed) * 16u;
    return static_cast<uint32_t>(static_cast<double>(bits) / static_cast<double>(per) + 0.5);
}

void CVideoClass::StartSecondTick() {
    // Needed before the first TakeElapsedSeconds: the base starts at 0, and the first result would
    // otherwise count from the clock's own zero.
    secondTickBase = Now();
}

uint32_t CVideoClass::TakeElapsedSeconds() {
    const uint32_t seconds = (Now() - secondTickBase) / 1000u;
    // Moving the base by whole seconds avoids drift: after 2350 ms the call returns 2 and the
    // remaining 350 ms count towards the next second.
    if (seconds > 0)
        secondTickBase += seconds * 1000u;
    return seconds;
}

int CVideoClass::HitTestZone(BOOL zoomable, BOOL pressed, int left, int top, int right, int bottom, int x,
                             int y, BOOL allowVertical) {
    // The rectangle supplies only a size, so the point must already be relative to the picture's
    // top left corner.
    const double w = right - left, h = bottom - top;
    const double px = x, py = y;
    // Without a zoom zone the side zones reach further in. In a picture 320 wide the left one ends
    // at 80 with zoom and at about 118 without; the right one begins at 240 or about 198.
    const double a = zoomable ? 0.25 : 0.37, b = zoomable ? 0.75 : 0.62;
    const bool middleRows = 0.25 * h < py && py < 0.75 * h;
    const bool middleColumns = 0.25 * w < px && px < 0.75 * w;
    // In a 320 x 240 picture the point (160, 120) zooms here, but gives kMoveNone for a camera
    // without zoom. Corners such as (10, 10) belong to no zone, as every zone needs a middle row
    // or column.
    if (zoomable && middleColumns && middleRows)
        return pressed ? kZoomIn : kZoomStop;
    if (px < a * w && middleRows)
        return pressed ? kMoveLeft : kMoveStop;
    if (px > b * w && middleRows)
        return pressed ? kMoveRight : kMoveStop;
    if (py < 0.25 * h && middleColumns && allowVertical)
        return pressed ? kMoveUp : kMoveStop;
    if (py > 0.75 * h && middleColumns)
        return pressed ? kMoveDown : kMoveStop;
    return kMoveNone;
}

void CVideoClass::SetZoneCursor(int code) {
    switch (code) {
    case kMoveUp:
        ShowCursor(kCursorUp);
        return;
    case kMoveDown:
        ShowCursor(kCursorDown);
        return;
    case kMoveLeft:
        ShowCursor(kCursorLeft);
        return;
    case kMoveRight:
        ShowCursor(kCursorRight);
        return;
    case kZoomIn:
        ShowCursor(kCursorZoom);
        return;
    // Stop codes and kMoveNone end up here, so the general control cursor appears only for a user
    // who may steer.
    default:
        if (MayDriveCamera(m_pMain))
            ShowCursor(kCursorControl);
        return;
    }
}

int CVideoClass::OnCameraMouse(const MSG &message, WORD channel, const RECT &picture, POINT point,
                               BOOL allowVertical) {
    IConfDlg *s = m_pMain;
    if (!s)
        return 0;
    // The type picks the route below: 2 turns towards the clicked point, 3 goes through the serial
    // camera pad, 4 is a held DirectShow move. Only 3 and 4 have a zoom zone.
    const int type = CameraTypeOf(s, channel);
    const BOOL zoomable = type == 3 || type == 4 ? TRUE : FALSE;
    const bool own = IsOwnChannel(s, channel);
    auto zone = [&](BOOL pressed) {
        return HitTestZone(zoomable, pressed, 0, 0, picture.right - picture.left,
                           picture.bottom - picture.top, point.x, point.y, allowVertical);
    };
    const UINT m = message.message;
    if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN)
        SetZoneCursor(zone(TRUE));
    // Releasing (or leaving with) a held own move also drops the steps still waiting for the motor.
    const auto releaseHeld = [&] {
        if (s->camRepeat.ownHeld)
            DriveCamera(0, kMoveStop);
        s->camRepeat.ownHeld = FALSE;
        s->camRepeat.remoteHeld = FALSE;
    };
    if (m == WM_LBUTTONUP)
        releaseHeld();
    // Any pointer movement ends a held move, even within the same zone. If a serial move or a drag
    // was under way, the message is used up here.
    if (m == WM_MOUSEMOVE) {
        releaseHeld();
        if (serialMove || s->dragging) {
            if (s->dragging && MayDriveCamera(s))
                ShowCursor(kCursorDragging);
            // A serial move the pointer left stops the camera.
            if (serialMove && type == 3 && s->camControlPad) {
                // Both stops are sent because serialMove does not record whether a pan, tilt or
                // zoom was running.
                s->camControlPad->MoveCamera(kMoveStop);
                s->camControlPad->MoveCamera(kZoomStop);
            }
            serialMove = FALSE;
            ::ReleaseCapture();
            return 0;
        }
    }
    const bool button = m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_RBUTTONDOWN || m == WM_RBUTTONUP;
    const bool down = m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN;
    const bool alt = (::GetKeyState(VK_MENU) & 0x8000) != 0;
    const WORD user = s->roomUsers ? s->roomUsers->GetUserIndex(channel) : 0xFFFF;
    // Holds a DirectShow move for the session's repeat: the own camera steps at once, a remote
    // one gets command 510 mode 4.
    auto holdDirectShow = [&](int code) {
        // Action and target are stored before the flag and the timer, so a repeat finds them
        // filled in.
        s->camRepeat.action = static_cast<uint16_t>(code);
        s->camRepeat.target = user;
        if (own) {
            s->camRepeat.ownHeld = TRUE;
            DriveCamera(1, code);
        } else {
            s->camRepeat.remoteHeld = TRUE;
            if (s->conn)
                s->conn->SendCamControl(4, user, 0, 0, static_cast<WORD>(code), FALSE, 0);
        }
        // Setting a timer with the same window and id replaces the running one, so a second press
        // restarts the interval instead of adding another timer.
        if (const HWND main = s->MainWindow())
            ::SetTimer(main, kCameraRepeatTimer, kCameraRepeatMs, nullptr);
    };
    // The same strict 25 to 75 percent bounds as HitTestZone's zoom zone.
    const bool centre =
        0.25 * (picture.right - picture.left) < point.x && point.x < 0.75 * (picture.right - picture.left) &&
        0.25 * (picture.bottom - picture.top) < point.y && point.y < 0.75 * (picture.bottom - picture.top);
    // Alt turns the centre into zoom out. For type 3 a press sends kZoomOut and the release
    // kZoomStop; for type 4 the press starts a hold, which releaseHeld ends.
    if (button && alt && zoomable) {
        if (type == 3)
            s->ShowCamControl();
        if (centre && type == 4 && down) {
            holdDirectShow(kZoomOut);
        } else if (centre && type == 3) {
            serialMove = down ? TRUE : FALSE;
            if (s->camControlPad)
                s->camControlPad->MoveCamera(down ? kZoomOut : kZoomStop);
        }
    } else if (!alt && m == WM_LBUTTONDOWN && allowVertical && type == 2) {
        // The signed macros keep coordinates left of or above the window negative.
        if (own)
            MoveCameraToPoint(GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam));
        else if (s->conn && s->roomUsers)
            s->conn->SendCamControl(2, user, static_cast<DWORD>(point.x), static_cast<DWORD>(point.y), 0,
                                    FALSE, 0);
    } else if (!alt && m == WM_LBUTTONDOWN && allowVertical && type == 4) {
        // A press outside the zones starts no hold and no timer.
        if (const int code = zone(TRUE); code != kMoveNone)
            holdDirectShow(code);
    } else if (!alt && type == 3 && (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_LBUTTONDBLCLK)) {
        s->ShowCamControl();
        if (!own)
            s->SetCamControlTarget(channel, 0);
        serialMove = m == WM_LBUTTONDOWN ? TRUE : FALSE;
        // On release the zone decides which stop is sent: kZoomStop over the centre, kMoveStop
        // over a direction zone, nothing in a corner.
        const int code = zone(m == WM_LBUTTONDOWN ? TRUE : FALSE);
        if (code != kMoveNone && s->camControlPad)
            s->camControlPad->MoveCamera(code);
        // Capture brings the release to this window even when the button goes up outside it.
        if (m == WM_LBUTTONDOWN)
            ::SetCapture(m_hWnd);
        else if (m == WM_LBUTTONUP)
            ::ReleaseCapture();
    }
    // Asked as if pressed, also on release or plain movement: the unpressed codes are stops and
    // would show no direction cursor.
    SetZoneCursor(zone(TRUE));
    return 0;
}
