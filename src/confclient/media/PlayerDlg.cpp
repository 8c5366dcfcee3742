/*
 * Drives playback of recorded conferences from a skinned dialog: it opens a file through the
 * connection object and keeps buttons, clock digits and position bar in step with it. OnInitDialog
 * loads the background first and builds the rest of the look only when that worked. OpenFile
 * resets the earlier playback before it opens the next one. Commands, arrow keys and the position
 * bar end in SeekTo or SetPlayState, and UpdatePlayTime turns a time in milliseconds into the
 * digits, the thumb and the room clock. The pause state links them: a seek made while paused is
 * only remembered, and Play carries it out on resuming.
 */
#include "PlayerDlg.h"

#include "classlib/Format.h"
#include "classlib/WinApp.h"
#include "library/IniStringTable.h"
#include "media/MediaResourceIds.h"
#include "media/RoomVideoViewDlg.h"
#include "net/NetMessages.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "record/Convert.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/ConfClientApp.h"
#include "shell/WindowMessages.h"

#include <commdlg.h>

#include <algorithm>

namespace {
// A non-null result also proves that g_pConfDlg is set, so callers that have tested the connection
// may use the main dialog without another test.
CVLInterface *Connection() {
    return g_pConfDlg ? g_pConfDlg->conn : nullptr;
}

// The painted position: five digits of 11 x 17 pixels at y 22 (hours, minutes, seconds).
constexpr int kDigitTop = 22;
constexpr int kDigitWidth = 11;
constexpr int kDigitHeight = 17;
// Left edges in the order of the values array in PaintDigits: hour, minute tens, minute units,
// second tens, second units.
constexpr int kDigitLeft[5] = {10, 29, 42, 60, 73};

// A pixel height taken from the string table. _wtoi yields 0 for text that is no number, so "14"
// gives 14, while a missing entry, "abc" or "-3" gives the fallback.
int TextHeight(const wchar_t *key, int fallback) {
    const std::wstring text = g_pConfDlg ? g_pConfDlg->LoadText(key) : std::wstring();
    const int value = text.empty() ? 0 : _wtoi(text.c_str());
    return value > 0 ? value : fallback;
}
} // namespace

// The converter exists from construction on, before there is any window, and lives as long as the
// player object.
CPlayerDlg::CPlayerDlg(classlib::CWnd *roomFrame)
    : CVLConfDialog(kTemplate, roomFrame), convert(std::make_unique<CConvert>(this)) {}

CPlayerDlg::~CPlayerDlg() {
    // The bar is a child window: it goes before the player's own window object.
    if (slider && slider->m_hWnd)
        slider->DestroyWindow();
}

// Also works before the window exists: the picture is then loaded and the resizing left out.
// During OnInitDialog the slider is still null, so SetLook loads the bar's own picture; a later
// call with another skin reaches the bar from here.
BOOL CPlayerDlg::LoadBackground() {
    const BOOL fromSkin = g_pConfDlg ? g_pConfDlg->LoadSkinImage(L"back_player.gif", &background) : FALSE;
    if (!fromSkin &&
        !background.LoadFromResource(classlib::AfxGetResourceHandle(), L"BACKIMAGE", kBackImage)) {
        AddLog(LOG_ERROR, L"[CPlayerDlg] neither back_player.gif nor BACKIMAGE %u could be loaded",
               kBackImage);
        return FALSE;
    }
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, background.width, background.height,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    // The position bar belongs to the same skin.
    if (slider && slider->m_hWnd)
        slider->LoadBackground(L"BACKIMAGE", kSliderBack);
    return TRUE;
}

// Needs the created window, since it sets styles, places controls and creates the bar as a child.
// Every picture or string it asks for has a fallback or may be absent, so a sparse skin does not
// stop the dialog.
void CPlayerDlg::SetLook() {
    const HINSTANCE resources = classlib::AfxGetResourceHandle();
    const std::wstring base = g_pConfDlg ? g_pConfDlg->programFolder : std::wstring();
    // Icon: the skin's own, else the edition's.
    const std::wstring iconFile = classlib::Format(L"%s%s/%s", base.c_str(), L"/skin", L"PlayerIcon.ico");
    // An empty base means there is no main dialog; without this test the path would start at
    // "/skin" and be looked up from the root of the current drive.
    if (!base.empty() && ::GetFileAttributesW(iconFile.c_str()) != INVALID_FILE_ATTRIBUTES)
        icon.Reset(
            static_cast<HICON>(::LoadImageW(nullptr, iconFile.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE)));
    // Reached both when the skin has no icon file and when the file exists but does not load.
    if (!icon) {
        // The last decimal digit of the edition code decides: 20 takes icon 348, 21 takes icon
        // 413.
        const UINT id = g_pConfDlg && g_pConfDlg->editionCode % 10 != 0 ? 413 : 348;
        icon.Reset(static_cast<HICON>(::LoadImageW(resources, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, 0)));
    }
    if (icon)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon.Get()));

    // Taskbar title: the skin's name for the player when it gives one.
    wchar_t name[257] = L"Player";
    const std::wstring names = TaskbarNamePath(base);
    // The name buffer already holds "Player", so a missing file or a table that fails to load
    // still leaves a usable title.
    if (!base.empty() && ::GetFileAttributesW(names.c_str()) != INVALID_FILE_ATTRIBUTES) {
        IniStringTable table;
        if (table.Load(names.c_str(), L"TASKBARNAME", nullptr, nullptr))
            table.Lookup(L"PLAYER", L"Player", name, 257);
    }
    ::SetWindowTextW(m_hWnd, name);

    // Its own taskbar button with a system menu and a minimise box.
    ::SetWindowLongPtrW(
        m_hWnd, GWL_EXSTYLE,
        (::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_TOOLWINDOW)) |
            WS_EX_APPWINDOW);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE,
                        ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_MINIMIZEBOX | WS_SYSMENU);

    // Position bar.
    slider = std::make_unique<CSliderDlg>(this, this);
    if (slider->Create()) {
        // LoadBackground ran before the bar existed and could not give it this picture, so it is
        // loaded here.
        slider->LoadBackground(L"BACKIMAGE", kSliderBack);
        slider->SetThumbBitmaps(IDB_PLAYER_THUMB_NORMAL, IDB_PLAYER_THUMB_PRESSED, IDB_PLAYER_THUMB_HOVER);
        slider->SetRange(kSliderRange);
        ::SetWindowPos(slider->m_hWnd, nullptr, 5, 78, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        // Leaves the initial -1, which stands for "no bar"; from here on the value is a position
        // from 0 to kSliderRange.
        sliderPercent = 0;
    } else {
        AddLog(LOG_ERROR, L"[CPlayerDlg] the position bar could not be created");
        // A null slider is what the other methods test for, so the player goes on without a bar
        // and sliderPercent stays -1.
        slider.reset();
    }

    // Fonts: the default face, the player's size for the length and the title's own size.
    const std::wstring face = g_pConfDlg ? g_pConfDlg->LoadText(L"IDS_DEFAULT_FONT") : std::wstring();
    // A positive height asks GDI for the cell height rather than the character height. The weights
    // differ: 100 for the length, 600 for the title.
    lengthFont.Reset(::CreateFontW(TextHeight(L"IDS_PLAYER_FONTSIZE", 12), 0, 0, 0, 100, 0, 0, 0,
                                   DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str()));
    titleFont.Reset(::CreateFontW(TextHeight(L"IDS_MAM_FONTSIZE", 12), 0, 0, 0, 600, 0, 0, 0, DEFAULT_CHARSET,
                                  0, 0, 0, 0, face.c_str()));
    // With the western resources the four labels sit 2 pixels higher: the title at y 48 instead of
    // 50, the length fields at 49 instead of 51.
    const int d = UsesWesternResource() ? 2 : 0;
    const struct {
        int id, x, y, cx, cy;
        HFONT font;
    } labels[] = {{IDC_PLAYER_HOURS, 41, 51 - d, 14, 15, lengthFont.Get()},
                  {IDC_PLAYER_MINUTES, 56, 51 - d, 14, 15, lengthFont.Get()},
                  {IDC_PLAYER_SECONDS, 71, 51 - d, 14, 15, lengthFont.Get()},
                  {IDC_PLAYER_TITLE, 98, 50 - d, 125, 13, titleFont.Get()}};
    for (const auto &l : labels) {
        const HWND label = ::GetDlgItem(m_hWnd, l.id);
        ::SetWindowPos(label, nullptr, l.x, l.y, l.cx, l.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        // If CreateFontW failed, the label keeps the font it got from the template.
        if (l.font)
            ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(l.font), FALSE);
        if (l.id != IDC_PLAYER_TITLE)
            ::SetWindowTextW(label, L"00");
    }
    // Play and Pause share one place, 143 by 117, because SetPlayState shows just one of them at a
    // time.
    const struct {
        int id, x, y;
    } places[] = {
        {IDC_PLAYER_OPEN, 114, 117},   {IDC_PLAYER_PLAY, 143, 117},    {IDC_PLAYER_PAUSE, 143, 117},
        {IDC_PLAYER_STOP, 172, 117},   {IDC_PLAYER_CONVERT, 201, 117}, {IDC_PLAYER_SPEED1, 6, 117},
        {IDC_PLAYER_SPEED2, 34, 117},  {IDC_PLAYER_SPEED4, 63, 117},   {IDC_PLAYER_STOPPED, 101, 31},
        {IDC_PLAYER_PLAYING, 114, 31}, {IDC_PLAYER_PAUSED, 127, 31}};
    for (const auto &p : places)
        ::SetWindowPos(::GetDlgItem(m_hWnd, p.id), nullptr, p.x, p.y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    // The resource ids must run on in the order of the digits: digit 7 is 10389 + 7 = 10396.
    // PaintDigits uses the digit's value as the index.
    for (size_t i = 0; i < digits.size(); ++i)
        digits[i].Reset(::LoadBitmapW(resources, MAKEINTRESOURCEW(kFirstDigit + i)));
    SetButtonBitmaps();
}

// Replaces the window procedures of the template's buttons, so the controls must exist already. A
// button that is missing or already subclassed is skipped, which makes a second call harmless.
void CPlayerDlg::SetButtonBitmaps() {
    const struct {
        int id;
        UINT normal, pressed, hover;
    } pushes[] = {{IDC_PLAYER_OPEN, IDB_PLAYER_OPEN, IDB_PLAYER_OPEN + 1, IDB_PLAYER_OPEN + 2},
                  {IDC_PLAYER_PLAY, IDB_PLAYER_PLAY, IDB_PLAYER_PLAY + 1, IDB_PLAYER_PLAY + 2},
                  {IDC_PLAYER_PAUSE, IDB_PLAYER_PAUSE, IDB_PLAYER_PAUSE + 1, IDB_PLAYER_PAUSE + 2},
                  {IDC_PLAYER_STOP, IDB_PLAYER_STOP, IDB_PLAYER_STOP + 1, IDB_PLAYER_STOP + 2},
                  {IDC_PLAYER_CONVERT, IDB_PLAYER_CONVERT_NORMAL, IDB_PLAYER_CONVERT_PRESSED,
                   IDB_PLAYER_CONVERT_HOVER}};
    // The loop below indexes both arrays with the same i; a button added to only one of them stops
    // the build here.
    static_assert(std::size(pushes) == std::tuple_size_v<decltype(pushButtons)>);
    for (size_t i = 0; i < pushButtons.size(); ++i) {
        const HWND control = ::GetDlgItem(m_hWnd, pushes[i].id);
        if (!control || pushButtons[i].m_hWnd)
            continue;
        pushButtons[i].SubclassWindow(control);
        if (!pushButtons[i].SetBitmaps(pushes[i].normal, pushes[i].pressed, pushes[i].hover, 0))
            AddLog(LOG_ERROR, L"[CPlayerDlg] button %d has no pictures", pushes[i].id);
    }
    // Normal, checked, hover; the check state is the button's own.
    const UINT speeds[] = {IDB_PLAYER_SPEED1, IDB_PLAYER_SPEED2, IDB_PLAYER_SPEED4};
    for (size_t i = 0; i < speedButtons.size(); ++i) {
        // Relies on the three speed ids being consecutive, as OnCommand and SwallowsSpeedClick do
        // too.
        const int id = static_cast<int>(IDC_PLAYER_SPEED1 + i);
        const HWND control = ::GetDlgItem(m_hWnd, id);
        if (!control || speedButtons[i].m_hWnd)
            continue;
        // Read before subclassing and handed to SetCheck afterwards, because the drawn button
        // keeps a check state of its own. Otherwise the mark OnInitDialog puts on the first speed
        // would not reach it.
        const BOOL checked = ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
        speedButtons[i].SubclassWindow(control);
        if (!speedButtons[i].SetBitmaps(speeds[i], speeds[i] + 1, speeds[i] + 3, 0))
            AddLog(LOG_ERROR, L"[CPlayerDlg] button %d has no pictures", id);
        speedButtons[i].SetCheck(checked);
    }
}

BOOL CPlayerDlg::OnInitDialog() {
    ::CheckDlgButton(m_hWnd, IDC_PLAYER_SPEED1, BST_CHECKED);
    // Set before the background is tried, so that the right buttons and the stopped indicator show
    // even when the early return skips SetLook.
    SetPlayState(FALSE, 2);
    // Without its picture the player keeps the template's look.
    if (!LoadBackground())
        return TRUE;
    SetLook();
    if (const HWND play = ::GetDlgItem(m_hWnd, IDC_PLAYER_PLAY))
        ::SetFocus(play);
    // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move the
    // focus to its own default control.
    return FALSE;
}

std::wstring CPlayerDlg::PositionText() const {
    // The remainder matches what PaintDigits can show: at 12 hours, 2 minutes and 5 seconds both
    // give 2:02:05.
    return classlib::Format(L"%d:%02d:%02d", shownTime[0] % 10, shownTime[1], shownTime[2]);
}

void CPlayerDlg::PaintDigits(HDC dc) const {
    // One decimal digit for each place: 1 h 2 min 5 s becomes 1, 0, 2, 0, 5. Hours lose their tens
    // because the picture has room for one hour digit.
    const int values[5] = {shownTime[0] % 10, shownTime[1] / 10, shownTime[1] % 10, shownTime[2] / 10,
                           shownTime[2] % 10};
    classlib::UniqueDC memory(::CreateCompatibleDC(dc));
    if (!memory)
        return;
    for (int i = 0; i < 5; ++i) {
        const HBITMAP digit = digits[static_cast<size_t>(values[i])].Get();
        // A digit whose bitmap did not load leaves its place showing the background; the others
        // are still painted.
        if (!digit)
            continue;
        classlib::SelectGuard select(memory.Get(), digit);
        ::BitBlt(dc, kDigitLeft[i], kDigitTop, kDigitWidth, kDigitHeight, memory.Get(), 0, 0, SRCCOPY);
    }
}

void CPlayerDlg::OnPaint() {
    PAINTSTRUCT ps;
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (::IsIconic(m_hWnd) && icon) {
        RECT client = {};
        ::GetClientRect(m_hWnd, &client);
        const int x = (client.right - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.bottom - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
        ::DrawIcon(dc, x, y, icon.Get());
    }
    background.Draw(dc, 0, 0);
    // After the background, which would otherwise cover the digits.
    PaintDigits(dc);
    ::EndPaint(m_hWnd, &ps);
}

BOOL CPlayerDlg::IsPlaybackRunning() const {
    const CVLInterface *conn = Connection();
    // The file path is tested as well, so a connection that reports playing does not count until a
    // file has been opened by this player.
    return conn && !filePath.empty() && conn->IsPlaying() ? TRUE : FALSE;
}

// OpenFile docks the video view as well; the Stop button passes FALSE and leaves a floating view
// where it is.
void CPlayerDlg::LeaveSpecialViews(BOOL dockVideo) {
    if (!g_pConfDlg)
        return;
    if (CRoomMainViewDlg *frame = g_pConfDlg->roomFrame; frame && frame->presentationMode)
        frame->SetPresentationMode(FALSE, FALSE, FALSE);
    if (CRoomVideoViewDlg *video = g_pConfDlg->videoView; dockVideo && video && video->floating)
        video->SetFloating(FALSE);
}

void CPlayerDlg::OnOpenButton() {
    const std::wstring app = g_pConfDlg ? g_pConfDlg->appName : std::wstring();
    const bool second = g_pConfDlg && g_pConfDlg->editionCode % 10 != 0;
    // The edition decides the extension. The first kind also accepts the extension with a 2
    // appended, so its pattern reads "*.vl;*.vl2".
    const wchar_t *ext = second ? L"zt" : L"vl";
    std::wstring filter =
        second ? classlib::Format(L"%s Player file (*.%s)|*.%s;||", app.c_str(), ext, ext)
               : classlib::Format(L"%s Player file (*.%s)|*.%s;*.%s2;||", app.c_str(), ext, ext, ext);
    // The common dialog wants its filter parts separated by null characters and the list closed by
    // two of them. The bars stand in for them because a null inside the format string would end it
    // early; the closing "||" becomes the double null.
    for (wchar_t &c : filter)
        if (c == L'|')
            c = L'\0';
    std::wstring folder = recordFolder;
    if (folder.empty() && g_pConfDlg)
        folder = g_pConfDlg->savePath;
    // Must start out empty: the dialog takes the buffer's first content as the proposed file name.
    wchar_t chosen[MAX_PATH] = {};
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = chosen;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrDefExt = ext;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    // Cancelling returns FALSE, and whatever is playing goes on untouched, since only OpenFile
    // resets it.
    if (::GetOpenFileNameW(&ofn))
        OpenFile(chosen);
}

void CPlayerDlg::SetText(int id, const std::wstring &text) {
    if (m_hWnd)
        ::SetDlgItemTextW(m_hWnd, id, text.c_str());
}

void CPlayerDlg::Show(int id, bool show) {
    if (m_hWnd)
        ::ShowWindow(::GetDlgItem(m_hWnd, id), show ? SW_SHOW : SW_HIDE);
}

// Only three results have a text of their own; any other gives an empty string, and the result
// number then appears only in the log line of OpenFile.
std::wstring CPlayerDlg::OpenErrorText(uint32_t result, const std::wstring &productName) const {
    if (!g_pConfDlg)
        return {};
    switch (result) {
    case 4036:
        return g_pConfDlg->LoadText(L"IDS_PLAY_FILEREADFAIL");
    case 4037:
        return g_pConfDlg->LoadText(L"IDS_RECORD_FILEVER_CONFIRM");
    case 4055:
        return classlib::Format(L"%s %s", productName.c_str(),
                                g_pConfDlg->LoadText(L"IDS_PLAY_INVAILD_PRODUCTNAME").c_str());
    default:
        return {};
    }
}

// An empty return means "cannot be handed over", whatever the reason, and OpenFile then falls back
// to its error message. For a product "Abc" registered in C:\Abc the result is C:\Abc\Abc.exe.
std::wstring CPlayerDlg::OtherProductProgram(const std::wstring &productName) {
    // Only a bare name read from the file, and only "<name>.exe" in the folder registered for
    // that product: never a path from the file, never the search path.
    if (productName.empty() || productName.size() > 32 ||
        productName.find_first_of(L"\\/:*?\"<>|.") != std::wstring::npos)
        return {};
    const std::wstring folder = ReadRegString(
        HKEY_CURRENT_USER, classlib::Format(L"Software\\BrenloSoft\\%s\\", productName.c_str()).c_str(),
        L"ProgramFolder", L"");
    if (folder.empty())
        return {};
    const std::wstring program = folder + L"\\" + productName + L".exe";
    // A folder that happens to be named like the program does not count.
    const DWORD attributes = ::GetFileAttributesW(program.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) ? program
                                                                                             : std::wstring();
}

BOOL CPlayerDlg::RefusesScreenDepth() {
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ::GetVersionExW(&version);
#pragma GCC diagnostic pop
    // The structure starts zeroed, so a failed version query gives 0 here and nothing is refused.
    if (version.dwMajorVersion < 6)
        return FALSE;
    const HDC screen = ::GetDC(nullptr);
    // Depth is bits per pixel times colour planes: 16 x 1 = 16 is refused, 32 x 1 passes. Without
    // a screen DC the value 32 is assumed, so the failure does not block playback.
    const int bits = screen ? ::GetDeviceCaps(screen, BITSPIXEL) * ::GetDeviceCaps(screen, PLANES) : 32;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return bits < 32 ? TRUE : FALSE;
}

void CPlayerDlg::OpenFile(const std::wstring &path) {
    // Below 32 bits per pixel the session refuses as it refuses a join (reason 1009).
    if (RefusesScreenDepth() && g_pConfDlg) {
        AddLog(LOG_ERROR, L"[CPlayerDlg] the screen has fewer than 32 bits per pixel: %s not played",
               path.c_str());
        // Lives on the stack and is passed by address, so it is valid only during the call below.
        S_SERVERMSG refused{1009, nullptr, 0};
        g_pConfDlg->OnConfMessage(322, reinterpret_cast<LPARAM>(&refused));
        return;
    }
    CVLInterface *conn = Connection();
    if (!conn) {
        AddLog(LOG_ERROR, L"[CPlayerDlg] no playback to open %s", path.c_str());
        return;
    }
    // From here on the earlier playback is given up, even if the new file is then refused. The
    // test of the connection above also covers the g_pConfDlg used next.
    LeaveSpecialViews(TRUE);
    // Whatever played before stops, and its chat and participants go.
    g_pConfDlg->ResetPlayback(1, TRUE, FALSE);
    // Remembered before the file is opened, so the Open button starts in this folder even after a
    // refusal.
    if (const size_t slash = path.find_last_of(L'\\'); slash != std::wstring::npos)
        recordFolder = path.substr(0, slash);
    const uint32_t result = conn->OpenRecordFile(path);
    // 1 is success; path and title change only then, so a refused file does not replace the one
    // the Play button would open again.
    if (result == 1) {
        filePath = path;
        const size_t slash = path.find_last_of(L"\\/");
        title = slash == std::wstring::npos ? path : path.substr(slash + 1);
        // Only the last extension goes: "talk.part1.vl" is shown as "talk.part1".
        if (const size_t dot = title.rfind(L'.'); dot != std::wstring::npos)
            title.resize(dot);
        SetText(IDC_PLAYER_TITLE, title);
        // A position remembered while the earlier file was paused must not be applied to this one.
        rememberedSeconds = 0;
        SetPlayState(TRUE, 0);
        return;
    }
    // A recording of another product of the family plays in that product's own program, when
    // it is installed where the product says: this client closes and starts it on its way out.
    if (result == 4055 && g_pConfDlg) {
        const std::wstring product = conn->FileProductName();
        if (!OtherProductProgram(product).empty()) {
            AddLog(LOG_INFO, L"[CPlayerDlg] %s is a recording of %s: handed to its program", path.c_str(),
                   product.c_str());
            // All three fields are filled before the disconnect message is posted, because its
            // handling comes later and relies on them. The quotes keep a path with spaces together
            // as one argument.
            g_pConfDlg->otherProgramName = product;
            g_pConfDlg->otherProgramArgs = L"\"" + path + L"\"";
            g_pConfDlg->runOtherProgram = 1;
            if (const HWND main = g_pConfDlg->MainWindow())
                ::PostMessageW(main, WM_CLIENT_DISCONNECT, 0, 0);
            return;
        }
    }
    const std::wstring text = OpenErrorText(result, conn->FileProductName());
    AddLog(LOG_ERROR, L"[CPlayerDlg] %s not played (%u): %s", path.c_str(), result, text.c_str());
    if (g_pConfDlg)
        g_pConfDlg->ShowMessageModal(text, 1, 0, 1, m_hWnd);
}

void CPlayerDlg::SetTotalLength(uint32_t seconds) {
    // Also the limit for SeekStep and the divisor for the thumb; 0 means the length is unknown. As
    // an example, 93784 seconds show as 26, 03 and 04.
    totalSeconds = seconds;
    // Whole hours (a recording may run past a day), cut to the label's two digits.
    SetText(IDC_PLAYER_HOURS,
            classlib::Format(L"%02d", static_cast<int>(std::min<uint32_t>(seconds / 3600, 99))));
    SetText(IDC_PLAYER_MINUTES, classlib::Format(L"%02d", static_cast<int>(seconds / 60 % 60)));
    SetText(IDC_PLAYER_SECONDS, classlib::Format(L"%02d", static_cast<int>(seconds % 60)));
}

// Back from 11 s gives 1 and from 10 s gives 0, which keeps the unsigned subtraction from
// wrapping. Forward from 95 s in a recording of 100 s stops at 99; with an unknown length there is
// no upper limit.
void CPlayerDlg::SeekStep(BOOL backward) {
    UINT target;
    if (backward)
        target = shownSeconds < 11 ? 0 : shownSeconds - 10;
    else
        target = totalSeconds == 0
                     ? shownSeconds + 10
                     : (shownSeconds + 10 < totalSeconds ? shownSeconds + 10 : totalSeconds - 1);
    SeekTo(target);
}

void CPlayerDlg::SeekTo(UINT seconds) {
    CVLInterface *conn = Connection();
    // The seeking flag blocks a second seek that arrives while SeekPlayback is still on the stack.
    if (seeking || filePath.empty() || !conn)
        return;
    // Nothing is sent to the connection while paused. The digits and thumb move at once, and the
    // Play button later seeks to the last position chosen.
    if (paused) {
        rememberedSeconds = seconds;
        UpdatePlayTime(seconds * 1000);
        return;
    }
    // The connection can still be working on an earlier seek after that call has returned; the new
    // request is dropped, not queued.
    if (conn->IsSeekBusy())
        return;
    // The replay after the seek keeps a presentation view's hidden head out.
    if (g_pConfDlg && g_pConfDlg->fullScreen)
        conn->SetSeekFlag(g_pConfDlg->fullScreen);
    seeking = TRUE;
    // The second argument tells whether the jump goes forward. It compares with the old position,
    // so UpdatePlayTime, which overwrites shownSeconds, has to come afterwards.
    conn->SeekPlayback(seconds, seconds > shownSeconds);
    seeking = FALSE;
    UpdatePlayTime(seconds * 1000);
}

// The two arguments act separately: isPlaying chooses between the Play and Pause buttons, state
// chooses the indicator. The paused flag set here decides whether SeekTo moves the playback or
// only remembers the position.
void CPlayerDlg::SetPlayState(BOOL isPlaying, int state) {
    playing = isPlaying;
    playState = state;
    paused = state == 1;
    Show(IDC_PLAYER_PLAY, !isPlaying);
    Show(IDC_PLAYER_PAUSE, isPlaying != FALSE);
    Show(IDC_PLAYER_PLAYING, state == 0);
    Show(IDC_PLAYER_PAUSED, state == 1);
    Show(IDC_PLAYER_STOPPED, state == 2);
}

void CPlayerDlg::UpdatePlayTime(DWORD milliseconds) {
    // Worked through for 3725000 ms: hours 1; 3725 % 3600 = 125, and 125 / 60 = 2 minutes; 3725 %
    // 60 = 5 seconds.
    const std::array<uint16_t, 3> time{static_cast<uint16_t>(milliseconds / 3600000),
                                       static_cast<uint16_t>(milliseconds / 1000 % 3600 / 60),
                                       static_cast<uint16_t>(milliseconds / 1000 % 60)};
    // Several updates within one second end here, which avoids repainting and leaves the slider's
    // moved flag for an update that changes the time.
    if (time == shownTime)
        return;
    shownSeconds = milliseconds / 1000;
    shownTime = time;
    // The length is the divisor below, so an unknown length of 0 leaves the thumb alone.
    if (totalSeconds != 0 && slider) {
        // The user's own click or drag has placed the thumb: this update leaves it.
        if (slider->moved) {
            slider->moved = FALSE;
        } else {
            // At 90 s of 600 s the thumb goes to 90 * 100 / 600 = 15. The 64-bit product cannot
            // overflow, and a time past the stated length is held at 100.
            sliderPercent = static_cast<int>(
                std::min<uint64_t>(uint64_t{shownSeconds} * kSliderRange / totalSeconds, kSliderRange));
            slider->SetPos(sliderPercent, FALSE);
        }
    }
    if (g_pConfDlg && g_pConfDlg->roomCtrl && g_pConfDlg->roomCtrl->m_hWnd)
        g_pConfDlg->roomCtrl->UpdateConfTimeDisplay(
            FALSE, static_cast<int>(g_pConfDlg->roomCtrl->ownStartTime + shownSeconds));
    if (m_hWnd) {
        // Covers just the five digits, x 10 to 84 and y 22 to 39. No erase is requested because
        // OnPaint redraws the background under them, which avoids flicker.
        RECT digitsArea{kDigitLeft[0], kDigitTop, kDigitLeft[4] + kDigitWidth, kDigitTop + kDigitHeight};
        ::InvalidateRect(m_hWnd, &digitsArea, FALSE);
        ::UpdateWindow(m_hWnd);
    }
}

void CPlayerDlg::OnCommand(UINT id) {
    CVLInterface *conn = Connection();
    switch (id) {
    case IDC_PLAYER_PLAY:
        // A paused playback still counts as playing for the connection, so this branch resumes it;
        // the other one starts a stopped file again.
        if (conn && conn->IsPlaying()) {
            conn->PausePlayback(FALSE, FALSE);
            // Must precede the seek: it clears the paused flag, and with that still set SeekTo
            // would only remember the target again.
            SetPlayState(TRUE, 0);
            if (rememberedSeconds) {
                // Copied and cleared first, so that the position is used once and a later pause
                // and resume does not jump back to it.
                const UINT target = rememberedSeconds;
                rememberedSeconds = 0;
                SeekTo(target);
            }
        } else if (!filePath.empty()) {
            OpenFile(filePath); // after a stop: from the beginning
        }
        return;
    case IDC_PLAYER_PAUSE:
        if (conn)
            conn->PausePlayback(TRUE, FALSE);
        SetPlayState(FALSE, 1);
        return;
    case IDC_PLAYER_STOP:
        // Everything the steps below dereference is tested up front, so Stop either runs through
        // completely or changes nothing.
        if (!conn || !conn->IsPlaying() || !g_pConfDlg || !g_pConfDlg->roomFrame || !g_pConfDlg->roomCtrl ||
            !g_pConfDlg->agendaList)
            return;
        conn->StopPlayback(FALSE);
        LeaveSpecialViews(FALSE);
        rememberedSeconds = 0;
        // Resets digits, thumb and room clock together; the file path stays, so Play can open the
        // same recording again.
        UpdatePlayTime(0);
        g_pConfDlg->ResetPlayback(1, TRUE, TRUE);
        // The room clock counts up again, not down to the recorded room's limit.
        g_pConfDlg->confStateRecord[2] = g_pConfDlg->confStateRecord[3] = 0;
        g_pConfDlg->roomFrame->board.OpenSource(std::wstring(), 0, 1);
        g_pConfDlg->ClearBoardAndAgenda(FALSE);
        SetPlayState(FALSE, 2);
        return;
    case IDC_PLAYER_OPEN:
        OnOpenButton();
        return;
    case IDC_PLAYER_SPEED1:
    case IDC_PLAYER_SPEED2:
    case IDC_PLAYER_SPEED4:
        // The distance between the ids is the exponent: 0, 1 or 2 for the buttons SPEED1, SPEED2
        // and SPEED4, as 2 to the power of 2 is 4.
        speedExponent = static_cast<int>(id - IDC_PLAYER_SPEED1);
        for (UINT other = IDC_PLAYER_SPEED1; other <= IDC_PLAYER_SPEED4; ++other)
            ::CheckDlgButton(m_hWnd, static_cast<int>(other), other == id ? BST_CHECKED : BST_UNCHECKED);
        if (conn) {
            conn->SetSpeedExponent(speedExponent);
            // Only a running playback has its timer restarted for the new speed; a paused one must
            // not be set going by a speed button.
            if (conn->IsPlaying() && !conn->IsPaused())
                conn->RestartPlaybackTimer();
        }
        return;
    case IDC_PLAYER_CONVERT:
        if (convert)
            convert->Toggle();
        return;
    default:
        return;
    }
}

bool CPlayerDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_COMMAND:
        // Notifications other than clicks go to the base class. Clicks with an id OnCommand does
        // not know, IDOK and IDCANCEL among them, are still reported as handled and do not reach
        // the base class from here.
        if (HIWORD(wParam) != BN_CLICKED)
            break;
        OnCommand(LOWORD(wParam));
        result = 0;
        return true;
    case WM_PAINT:
        // Without the picture the base class paints, which keeps the template's look.
        if (!background.IsLoaded())
            break;
        OnPaint();
        result = 0;
        return true;
    case WM_NCHITTEST:
        // Dragged by any point of its surface.
        result = HTCAPTION;
        return true;
    case WM_CTLCOLORSTATIC: {
        if (!background.IsLoaded())
            break;
        const HWND label = reinterpret_cast<HWND>(lParam);
        const int id = ::GetDlgCtrlID(label);
        // Other static controls, such as the state indicators, keep the default colours.
        if (id != IDC_PLAYER_HOURS && id != IDC_PLAYER_MINUTES && id != IDC_PLAYER_SECONDS &&
            id != IDC_PLAYER_TITLE)
            break;
        const HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, id == IDC_PLAYER_TITLE ? RGB(16, 90, 151) : RGB(194, 228, 255));
        ::SetBkMode(dc, TRANSPARENT);
        // The hollow brush leaves the player's picture visible behind the text. It is a stock
        // object and needs no deleting.
        result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
        return true;
    }
    default:
        break;
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}

BOOL CPlayerDlg::SwallowsSpeedClick(const MSG *msg) const {
    if (msg->message != WM_MOUSEMOVE && msg->message != WM_LBUTTONDOWN && msg->message != WM_LBUTTONUP)
        return FALSE;
    // Follows the current speed: with exponent 1 the SPEED2 button ignores the mouse while the
    // other two react.
    const HWND current = ::GetDlgItem(m_hWnd, IDC_PLAYER_SPEED1 + speedExponent);
    return current && msg->hwnd == current ? TRUE : FALSE;
}

BOOL CPlayerDlg::PreTranslateMessage(MSG *msg) {
    // Messages for windows outside the player are left to the caller, so the arrow keys seek only
    // while the focus is within it.
    if (!m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
        return FALSE;
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT)) {
        // During a seek the key is swallowed without effect, so it neither starts a second seek
        // nor moves the focus.
        if (!seeking)
            SeekStep(msg->wParam == VK_LEFT);
        return TRUE;
    }
    if (SwallowsSpeedClick(msg))
        return TRUE;
    // Up and Down move in the dialog, never the room's shortcuts.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_UP || msg->wParam == VK_DOWN))
        return CDialog::PreTranslateMessage(msg);
    return CVLConfDialog::PreTranslateMessage(msg);
}
