/*
 * Turns playback positions into thumb positions and mouse actions back into seeks. The player
 * calls SetPos to move the thumb; PreTranslateMessage watches the mouse messages of the bar and
 * its thumb before they are dispatched, and asks the player to seek on button release. Both
 * measure on track, which SetThumbBitmaps sets from the background's width, so LoadBackground has
 * to come first. The dragging flag keeps unforced SetPos calls from pulling the thumb away from
 * the user.
 */
#include "SliderDlg.h"

#include "classlib/Gdi.h"
#include "classlib/WinApp.h"

#include <algorithm>

namespace {
constexpr int kThumbTop = 5;
constexpr int kTrackRightSlack = 14; // the thumb's width past the track's end still counts
} // namespace

CSliderDlg::CSliderDlg(ISliderPlayer *playerWindow, classlib::CWnd *parent)
    : CVLConfDialog(IDD_SLIDER, parent), player(playerWindow) {}

BOOL CSliderDlg::Create() {
    return CDialog::Create(IDD_SLIDER, parentWnd);
}

void CSliderDlg::DoDataExchange() {
    if (!thumb.m_hWnd)
        thumb.SubclassDlgItem(IDC_SLIDER_THUMB, m_hWnd);
}

BOOL CSliderDlg::OnInitDialog() {
    DoDataExchange();
    return TRUE;
}

BOOL CSliderDlg::LoadBackground(const wchar_t *resourceType, UINT resourceId) {
    if (!LoadKitSkinImage(L"back_PlayerPos_Bar.gif", &background) &&
        !background.LoadFromResource(classlib::AfxGetResourceHandle(), resourceType, resourceId))
        return FALSE;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, background.width, background.height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // A bar loaded again (another skin) measures the track anew, once the thumb has placed it.
    if (track.bottom != 0)
        track.right = background.width - kTrackRightSlack;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return TRUE;
}

void CSliderDlg::SetThumbBitmaps(UINT normal, UINT pressed, UINT hover) {
    thumb.SetBitmaps(normal, pressed, hover, 0);
    ::SetWindowPos(thumb.m_hWnd, nullptr, 0, kThumbTop, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // A background 300 pixels wide gives a track from 5 to 286.
    track = RECT{5, 8, background.width - kTrackRightSlack, 13};
    const RECT client = thumb.GetClientRect();
    thumbWidth = client.right - client.left;
}

void CSliderDlg::SetPos(int position, BOOL force) {
    if (dragging && !force)
        return;
    if (range == 0)
        return;
    // Multiplying first keeps the fraction: on a track 281 wide, position 50 of 100 gives 281 * 50
    // / 100 = 140. Positions past the range stop at its end.
    const int x = (track.right - track.left) * std::min(position, range) / range;
    ::SetWindowPos(thumb.m_hWnd, nullptr, x, kThumbTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CSliderDlg::PreTranslateMessage(MSG *msg) {
    if (!m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
        return CVLConfDialog::PreTranslateMessage(msg);
    if (!player || !player->IsPlaybackRunning())
        return CDialog::PreTranslateMessage(msg);
    const int trackWidth = track.right - track.left;
    // Before the thumb bitmaps are set there is no track to measure a position on.
    if (trackWidth <= 0)
        return CVLConfDialog::PreTranslateMessage(msg);

    POINT at = msg->pt;
    ::ScreenToClient(m_hWnd, &at);
    // Mouse x to position: 145 on a track 281 wide gives 14500 / 281 = 51, less 4 is 47. Below x =
    // 15 the result is under 1 and is ignored, but left of the window it is 1.
    const int p = at.x < 0 ? 1 : range * at.x / trackWidth - 4;
    const bool inTrack = at.x >= track.left && at.x <= track.right + kTrackRightSlack && at.y >= track.top &&
                         at.y <= track.bottom;
    const bool onThumb = msg->hwnd == thumb.m_hWnd;

    switch (msg->message) {
    case WM_LBUTTONDOWN:
        if (onThumb) {
            thumbPressed = TRUE;
        } else if (inTrack && p >= 1) {
            // A click on the track only moves the thumb; the seek waits for the release.
            SetPos(p, FALSE);
            moved = TRUE;
        }
        break;
    case WM_LBUTTONUP:
        thumbPressed = FALSE;
        if (inTrack && p >= 1) {
            // The cap keeps a release at the end one step short of it: with a range of 100 and 600
            // seconds, 99 seeks to 594.
            const int percent = std::min(p, range - 1);
            player->SeekTo(player->GetTotalSeconds() * percent / 100);
        }
        // A release anywhere ends the drag, so later clock updates move the thumb again.
        dragging = FALSE;
        break;
    case WM_MOUSEMOVE:
        if (onThumb && thumbPressed && p >= 1 && p <= range) {
            dragging = TRUE;
            SetPos(p, TRUE);
            moved = TRUE;
        }
        break;
    default:
        break;
    }
    return CVLConfDialog::PreTranslateMessage(msg);
}

bool CSliderDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
        return true;
    switch (message) {
    case WM_PAINT: {
        classlib::PaintDC dc(m_hWnd);
        background.Draw(dc, 0, 0);
        result = 0;
        return true;
    }
    case WM_PRINTCLIENT:
        // wParam is the device context to draw into, so no paint cycle is begun here.
        background.Draw(reinterpret_cast<HDC>(wParam), 0, 0);
        result = 0;
        return true;
    default:
        return CVLConfDialog::OnMessage(message, wParam, lParam, result);
    }
}
