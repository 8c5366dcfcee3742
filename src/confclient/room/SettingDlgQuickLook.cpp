// The remote audio dialog's look: its title pictures, the places, fonts and colours of its
// controls, the switches' tooltips and the painting of the title bar, the background, the border
// and the two section frames.
#include "room/SettingDlgQuick.h"

#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/ConfClientApp.h"
#include "shell/InfoDlg2.h"

#include "classlib/WinApp.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace {

// Lays out, dresses and paints the remote audio dialog. InitLook attaches the two buttons and the
// labels to their windows, sets fonts, measures the header texts, places the controls and finally
// sizes and shows the dialog. The measured header rectangles stay in the object, and Paint reads
// them again to know where the section frames resume. Both ask VideoSectionHidden, so layout and
// painting agree on whether the lower section exists. UpdateToolTips depends on the tooltip window
// that InitLook creates.
constexpr COLORREF kFrameColour = RGB(210, 210, 210);

// Gives 0 when there is no session and also when the loaded text does not start with a number, so
// callers cannot tell the two apart.
int TextNumber(const wchar_t *key) {
    return g_pConfDlg ? _wtoi(g_pConfDlg->LoadText(key).c_str()) : 0;
}

std::wstring Text(const wchar_t *key) {
    return g_pConfDlg ? g_pConfDlg->LoadText(key) : std::wstring();
}

// Coordinates are client pixels of the dialog. The control keeps its size unless both cx and cy
// are given, and an id without a window is skipped.
void Place(HWND dialog, UINT id, int x, int y, int cx = -1, int cy = -1) {
    const HWND control = ::GetDlgItem(dialog, static_cast<int>(id));
    if (!control)
        return;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (cx < 0 || cy < 0)
        flags |= SWP_NOSIZE;
    ::SetWindowPos(control, nullptr, x, y, std::max(cx, 0), std::max(cy, 0), flags);
}

// GetWindowRect answers in screen coordinates, so both corners are mapped to the dialog's client
// area before use. A missing control gives 0.
int RightEdge(HWND dialog, UINT id) {
    RECT r{};
    if (const HWND control = ::GetDlgItem(dialog, static_cast<int>(id))) {
        ::GetWindowRect(control, &r);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
    }
    return r.right;
}

// A section frame open at the top-left, where the header stands: from (20, top) left to 13,
// down, right to 382, up, and left to the header's end.
void SectionFrame(HDC dc, int top, int bottom, int headerEnd) {
    // Polyline does not close the shape, which leaves the gap between headerEnd and x = 20 for the
    // header text.
    const POINT points[] = {{20, top}, {13, top}, {13, bottom}, {382, bottom}, {382, top}, {headerEnd, top}};
    ::Polyline(dc, points, static_cast<int>(std::size(points)));
}

} // namespace

// With a limit of 136, a western caption 70 wide gives 108, while one 120 wide would need 158 and
// is cut to 136. A negative text width counts as 0.
int CSettingDlg_Quck::CheckCaptionWidth(int textWidth, bool western, int limit) {
    return std::min(std::max(textWidth, 0) + (western ? 38 : 28), limit);
}

BOOL CSettingDlg_Quck::InitLook() {
    const HWND dialog = m_hWnd;
    // An application object of another class, or none, counts as not western.
    const bool western = [] {
        const auto *app = dynamic_cast<const CConfClientApp *>(classlib::AfxGetApp());
        return app && app->IsWesternResource();
    }();
    // d lifts the headers and frame-rate texts by 2 pixels with the western library; v is the
    // height saved when the video section is left out.
    const int d = western ? 2 : 0;
    const int v = VideoSectionHidden() ? 100 : 0;
    const std::wstring face = Text(L"IDS_DEFAULT_FONT");
    const int defaultSize = TextNumber(L"IDS_DEFAULT_FONTSIZE");

    if (const HWND ok = ::GetDlgItem(dialog, IDOK)) {
        okButton.SubclassWindow(ok);
        okButton.SetBitmaps(10003, 10004, 10000, 0);
    }
    if (const HWND close = ::GetDlgItem(dialog, IDC_RA_CLOSE)) {
        closeButton.SubclassWindow(close);
        closeButton.SetBitmaps(369, 368, 10025, 0);
    }

    // Texts: the caption, the two headers, the frame-rate labels.
    struct Label {
        CBLStatic *label;
        UINT id;
    } labels[] = {{&captionText, IDC_RA_CAPTION},     {&audioHeader, IDC_RA_AUDIOHEADER},
                  {&videoHeader, IDC_RA_VIDEOHEADER}, {&rateLabel, IDC_RA_RATELABEL},
                  {&rateMin, IDC_RA_RATEMIN},         {&rateMax, IDC_RA_RATEMAX},
                  {&rateValue, IDC_RA_RATEVALUE}};
    for (const Label &l : labels)
        if (const HWND w = ::GetDlgItem(dialog, static_cast<int>(l.id)))
            l.label->SubclassWindow(w);
    captionText.SetTextColor(RGB(86, 96, 124));
    captionText.SetFontWeight(TextNumber(L"IDS_THICK_FONTSIZE"), face.c_str(), 600, 0);
    for (CBLStatic *header : {&audioHeader, &videoHeader})
        header->SetFontWeight(TextNumber(L"IDS_SETTING_FONTSIZE"), face.c_str(), 600, 0);
    for (CBLStatic *bound : {&rateMin, &rateMax}) {
        bound->SetTextColor(RGB(98, 98, 98));
        bound->SetFontWeight(TextNumber(L"IDS_SETTING_FONTSIZE_S"), face.c_str(), 100, 0);
    }
    for (CBLStatic *label : {&rateLabel, &rateValue})
        label->SetFontWeight(defaultSize, face.c_str(), 400, 0);
    // The check buttons' captions: the default face and size.
    for (CBitmapCheckButton *check : {&boostCheck, &videoStopCheck})
        check->SetCaptionFont(defaultSize, face.c_str(), 400);

    // The headers' text widths, measured in the default font, size them and end their frames.
    const auto measure = [&](UINT id, RECT &into) {
        // The preset width of 90 stays when the control is missing, so the frame still gets a
        // usable gap.
        into = RECT{0, 0, 90, 0};
        const HWND w = ::GetDlgItem(dialog, static_cast<int>(id));
        if (!w)
            return;
        // GetWindowTextW also writes a terminating null, hence the extra unit; the second resize
        // cuts the string to the count really copied.
        std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(w)) + 1, L'\0');
        text.resize(static_cast<size_t>(::GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
        const HDC dc = ::GetDC(dialog);
        // A fresh DC holds the system font, so the control's own font must be selected or the
        // width would not fit its text. DT_CALCRECT draws nothing and just adjusts the rectangle.
        const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(w, WM_GETFONT, 0, 0)));
        ::DrawTextW(dc, text.c_str(), -1, &into, DT_CALCRECT | DT_SINGLELINE);
        ::SelectObject(dc, old);
        ::ReleaseDC(dialog, dc);
    };
    // Has to come before the placing below, which takes the header widths from these rectangles.
    measure(IDC_RA_AUDIOHEADER, audioHeaderRect);
    measure(IDC_RA_VIDEOHEADER, videoHeaderRect);

    Place(dialog, IDC_RA_CAPTION, 15, 7, 300, 16);
    Place(dialog, IDC_RA_AUDIOHEADER, 23, 38 - d, audioHeaderRect.right + 20, 17);
    Place(dialog, IDC_RA_MUTE, 32, 64);
    // The slider's place depends on where the switch ends, so the switch must be placed first: one
    // 30 wide at x = 32 ends at 62 and puts the slider at 64.
    Place(dialog, IDC_RA_SPEAKER, RightEdge(dialog, IDC_RA_MUTE) + 2, 72);
    Place(dialog, IDC_RA_TALK, 135, 64);
    Place(dialog, IDC_RA_MIC, RightEdge(dialog, IDC_RA_TALK) + 2, 72);
    // The height comes from the check image and the width from the caption, whose font has been
    // set above.
    const auto placeCheck = [&](CBitmapCheckButton &check, UINT id, int x, int y, int limit) {
        SIZE image{};
        check.GetBitmapSize(&image);
        Place(dialog, id, x, y, CheckCaptionWidth(check.MeasureCaptionWidth(), western, limit), image.cy);
    };
    placeCheck(boostCheck, IDC_RA_BOOST, 240, 68, 136);
    if (!v) {
        Place(dialog, IDC_RA_VIDEOHEADER, 23, 126 - d, videoHeaderRect.right + 20, 17);
        Place(dialog, IDC_RA_RATELABEL, 32, 155 - d, 90, 17);
        Place(dialog, IDC_RA_RATEMIN, 114, 144 - d, 15, 17);
        Place(dialog, IDC_RA_RATEMAX, 290, 144 - d, 15, 17);
        Place(dialog, IDC_RA_RATE, 111, 154);
        Place(dialog, IDC_RA_RATEVALUE, 315, 154 - d, 60, 17);
        placeCheck(videoStopCheck, IDC_RA_VIDEOSTOP, 30, 179, 330);
    }
    // Without the video section the button moves up from 223 to 123, matching the dialog height of
    // 162 instead of 262.
    Place(dialog, IDOK, 155, 223 - v);
    Place(dialog, IDC_RA_CLOSE, 376, 6);

    // The switches' tooltips start as "talk on" until the first reply.
    if (toolTip.Create(dialog, 0)) {
        toolTip.Activate(TRUE);
        const std::wstring talkOn = Text(L"IDCT_CHECK_TALKON");
        toolTip.AddTool(talkSwitch.m_hWnd, talkOn.c_str());
        toolTip.AddTool(muteSwitch.m_hWnd, talkOn.c_str());
    }
    if (okButton.m_hWnd)
        ::SetFocus(okButton.m_hWnd);

    // Loading stops at the first picture that fails. The FALSE below then leaves before the dialog
    // is sized and shown here.
    const BOOL pictures = LoadSkinPicture(titleLeft, L"dlg_title2_L.gif", 10923) &&
                          LoadSkinPicture(titleMiddle, L"dlg_title_M.gif", 10925) &&
                          LoadSkinPicture(titleRight, L"dlg_title_R.gif", 10924);
    if (!pictures) {
        AddLog(LOG_ERROR, L"[CSettingDlg_Quck] the title pictures could not be loaded");
        return FALSE;
    }
    // Centred on the primary display at the dialog's own size.
    const int height = 262 - v;
    // dmSize must be filled in before the call. The system metrics serve as a fallback if the
    // display mode cannot be read; on 1920 x 1080 the full dialog lands at (760, 409).
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    int screenX = ::GetSystemMetrics(SM_CXSCREEN), screenY = ::GetSystemMetrics(SM_CYSCREEN);
    if (::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
        screenX = static_cast<int>(mode.dmPelsWidth);
        screenY = static_cast<int>(mode.dmPelsHeight);
    }
    ::SetWindowPos(dialog, nullptr, (screenX - 400) / 2, (screenY - height) / 2, 400, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(dialog, SW_SHOW);
    return TRUE;
}

// Each tip names what the next click will do, so a switch that is on gets the "off" text. Talk
// follows byte 9 of the record, where 2 alone counts as on; mute follows muteClickChecked instead.
void CSettingDlg_Quck::UpdateToolTips() {
    if (!toolTip.m_hWnd)
        return;
    const bool talkOn = values[9] == 2;
    toolTip.UpdateTipText(Text(talkOn ? L"IDCT_CHECK_TALKOFF" : L"IDCT_CHECK_TALKON").c_str(),
                          talkSwitch.m_hWnd);
    toolTip.UpdateTipText(Text(muteClickChecked ? L"IDCT_CHECK_MUTEOFF" : L"IDCT_CHECK_MUTEON").c_str(),
                          muteSwitch.m_hWnd);
}

void CSettingDlg_Quck::Paint(HDC dc) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Title bar from its three pieces, the rest of the dialog light grey.
    const int titleHeight = titleMiddle.IsLoaded() ? titleMiddle.height : 0;
    if (titleHeight) {
        // The middle piece is stretched over the space between the two ends; the lower bound of 0
        // covers a client area narrower than both.
        titleMiddle.Draw(dc, titleLeft.width, 0,
                         std::max(0, static_cast<int>(client.right) - titleLeft.width - titleRight.width),
                         titleHeight);
        titleLeft.Draw(dc, 0, 0);
        titleRight.Draw(dc, client.right - titleRight.width, 0);
    }
    const RECT below{0, titleHeight, client.right, client.bottom};
    const HBRUSH fill = ::CreateSolidBrush(RGB(246, 246, 246));
    ::FillRect(dc, &below, fill);
    ::DeleteObject(fill);

    // RestoreDC at the end puts the earlier pen and brush back, because a pen still selected into
    // a DC cannot be deleted. The hollow brush keeps Rectangle from painting over the title and
    // background.
    const int saved = ::SaveDC(dc);
    ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
    const HPEN border = ::CreatePen(PS_SOLID, 1, RGB(112, 129, 161));
    ::SelectObject(dc, border);
    ::Rectangle(dc, 0, 0, client.right, client.bottom);
    const HPEN frame = ::CreatePen(PS_SOLID, 1, kFrameColour);
    ::SelectObject(dc, frame);
    // The separator between the speaker's and the microphone's controls, and the two frames.
    ::MoveToEx(dc, 125, 68, nullptr);
    ::LineTo(dc, 125, 85);
    // A header text 60 wide starts at 23 and ends at 83, and the frame line resumes at 95.
    SectionFrame(dc, 44, 110, audioHeaderRect.right + 35);
    if (!VideoSectionHidden())
        SectionFrame(dc, 130, 208, videoHeaderRect.right + 35);
    ::RestoreDC(dc, saved);
    ::DeleteObject(border);
    ::DeleteObject(frame);
}
