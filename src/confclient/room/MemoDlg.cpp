/*
 * Runs a small text editor window whose text lives in a rich edit control, with a member string
 * standing in for it before the control exists. Keys seen in PreTranslateMessage and EN_CHANGE
 * seen in OnMessage both raise the modified flag, which ConfirmSave reads before New or Open may
 * replace the text. Because filling the control from code also raises EN_CHANGE, such code resets
 * or restores the flag afterwards. Menu choices come back through OnMessage as WM_COMMAND, and
 * closing or Escape hides the window through the room control instead of destroying it.
 * OnInitDialog has to load the title pictures before it sizes the window, since Layout puts the
 * text below them.
 */
#include "MemoDlg.h"

#include "room/FloatingPane.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include "classlib/Gdi.h"
#include "classlib/Unique.h"
#include "classlib/WinApp.h"

#include <commdlg.h>
#include <richedit.h>

namespace {
// Answers of the skinned yes/no/cancel box (Esc acts as its third button).
constexpr int kYes = 1;
constexpr int kNo = 2;
// COLORREF keeps blue in the high byte, so this is red FF, green FF, blue CC: a light yellow.
constexpr COLORREF kPaper = 0x00CCFFFF;
// Pairs of label and pattern, each ended by a null; the extra null at the end closes the list for
// the common dialog.
constexpr wchar_t kFilter[] = L"Text file (*.txt)\0*.txt\0\0";

// One strip of the title bar: the skin's file name, and the BACKIMAGE resource that serves when
// the skin has no such picture.
struct TitleSpec {
    const wchar_t *file;
    UINT resource;
};
// The order is left, middle, right. Paint relies on it, stretching the second and keeping the
// outer two at their own width.
constexpr TitleSpec kTitles[3] = {
    {L"MemoTitle1.gif", 10473}, {L"MemoTitle2.gif", 10474}, {L"MemoTitle3.gif", 10475}};

// Shared by both choosers; path is written only when the user confirms, so a cancel leaves the
// caller's string alone.
BOOL AskFile(HWND owner, std::wstring &path, bool save) {
    wchar_t file[MAX_PATH] = {};
    const IConfDlg *s = g_pConfDlg;
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kFilter;
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    // The pointer refers to savePath's own buffer, which must stay unchanged while the modal
    // dialog runs. Null leaves the starting folder to the system.
    dialog.lpstrInitialDir = s && !s->savePath.empty() ? s->savePath.c_str() : nullptr;
    dialog.lpstrDefExt = L"txt";
    dialog.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    if (!(save ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog)))
        return FALSE;
    path = file;
    return TRUE;
}

// Key messages go to the control with the focus, usually the text area, so descendants have to
// match as well as the window itself.
bool IsMemoWindowMessage(HWND memo, HWND target) {
    return memo && (target == memo || ::IsChild(memo, target));
}
} // namespace

// A popup menu that is not attached to a window is not freed with it, so it is destroyed here. The
// icon comes from LoadIconW, which shares it, and needs no release.
CMemoDlg::~CMemoDlg() {
    if (menu)
        ::DestroyMenu(menu);
}

// Calling this again while the window exists does nothing and succeeds.
BOOL CMemoDlg::Create() {
    if (m_hWnd)
        return TRUE;
    // Filled in only when empty, so a chooser assigned before Create stays in use.
    if (!chooseSaveFile)
        chooseSaveFile = [](HWND owner, std::wstring &path) { return AskFile(owner, path, true); };
    if (!chooseOpenFile)
        chooseOpenFile = [](HWND owner, std::wstring &path) { return AskFile(owner, path, false); };
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CMemoDlg] the memo could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CMemoDlg::OnInitDialog() {
    IConfDlg *s = g_pConfDlg;
    const HINSTANCE resources = classlib::AfxGetResourceHandle();
    icon = ::LoadIconW(resources, MAKEINTRESOURCEW(10231));
    if (icon)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | WS_SYSMENU | WS_MINIMIZEBOX);
    const struct {
        CHBitmapButton *button;
        UINT id, normal, selected, hover;
    } buttons[] = {{&menuButton, IDC_MEMO_MENU, 10280, 10281, 10282},
                   {&minimizeButton, IDC_MEMO_MINIMIZE, 10228, 10229, 10230},
                   {&closeButton, IDC_MEMO_CLOSE, 10225, 10226, 10227}};
    // A missing picture is only logged and the window still opens; the pictures are not tried for
    // a button that could not be subclassed.
    for (const auto &b : buttons)
        if (b.button->SubclassDlgItem(b.id, m_hWnd) &&
            !b.button->SetBitmaps(b.normal, b.selected, b.hover, 0))
            AddLog(LOG_ERROR, L"[CMemoDlg] the pictures of button %u are missing", b.id);
    if (const HWND area = ::GetDlgItem(m_hWnd, IDC_MEMO_EDIT))
        edit.SubclassWindow(area);
    // A rich edit sends EN_CHANGE only when its event mask asks for it. The kept text goes in
    // after that, so this fill already raises the flag through OnMessage.
    if (edit.m_hWnd) {
        ::SendMessageW(edit.m_hWnd, EM_SETEVENTMASK, 0, ENM_CHANGE);
        ::SetWindowTextW(edit.m_hWnd, text.c_str());
    }
    // Clears what the fill above set: a freshly opened window has nothing to save.
    modified = FALSE;

    for (size_t i = 0; i < 3; ++i) {
        // The skin's file is tried first; the built-in resource is loaded only when there is no
        // main dialog or the skin gives no picture.
        if (!(s && s->LoadSkinImage(kTitles[i].file, &title[i])) &&
            !title[i].LoadFromResource(resources, L"BACKIMAGE", kTitles[i].resource)) {
            AddLog(LOG_ERROR, L"[CMemoDlg] neither %s nor BACKIMAGE %u could be loaded", kTitles[i].file,
                   kTitles[i].resource);
            return FALSE;
        }
    }
    // The offset of 300 equals kMinWidth, so the window ends flush with the room's right edge: a
    // room with right 1024 and top 0 puts it at 724, 55. The resize runs Layout, which reads the
    // height of the first title picture.
    const RECT room = s ? s->roomRect : RECT{};
    ::SetWindowPos(m_hWnd, nullptr, room.right - 300, room.top + 55, kMinWidth, kMinHeight,
                   SWP_NOZORDER | SWP_SHOWWINDOW);
    if (s)
        ::SetWindowTextW(m_hWnd, s->LoadText(L"IDS_MEMO_TITLE").c_str());
    if (edit.m_hWnd) {
        ::SendMessageW(edit.m_hWnd, EM_SETBKGNDCOLOR, 0, kPaper);
        if (s && s->defaultFont)
            ::SendMessageW(edit.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(s->defaultFont.Get()), TRUE);
    }
    // The menu is kept for the window's life and shown again on each press of the menu button;
    // without the main dialog it gets no entries.
    menu = ::CreatePopupMenu();
    for (const auto &[id, key] : {std::pair<UINT, const wchar_t *>{kCmdNew, L"IDMS_MEMO_NEWFILE"},
                                  {kCmdOpen, L"IDMS_MEMO_OPEN"},
                                  {kCmdSave, L"IDMS_MEMO_SAVE"}})
        if (s)
            s->AppendMenuText(menu, id, key);
    if (edit.m_hWnd)
        ::SetFocus(edit.m_hWnd);
    // FALSE tells the dialog manager that the focus has been set here, so it does not move it to
    // the first control.
    return FALSE;
}

std::wstring CMemoDlg::Text() const {
    if (!edit.m_hWnd)
        return text;
    // 1200 is the code page number of UTF-16. GTL_USECRLF here and GT_USECRLF below must agree, or
    // the buffer would not fit: "a", Enter, "b" counts as 4 characters, so the buffer holds 5 with
    // the terminator.
    GETTEXTLENGTHEX length{GTL_USECRLF | GTL_NUMCHARS, 1200};
    const LRESULT n = ::SendMessageW(edit.m_hWnd, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0) + 1, L'\0');
    GETTEXTEX get{};
    // cb is in bytes and includes the terminator: 5 characters give 10.
    get.cb = static_cast<DWORD>(out.size() * sizeof(wchar_t));
    get.flags = GT_USECRLF;
    get.codepage = 1200;
    const LRESULT copied = ::SendMessageW(edit.m_hWnd, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                                          reinterpret_cast<LPARAM>(out.data()));
    // Cuts the string to what was really copied, which also drops the terminator's place; a failed
    // call gives an empty string.
    out.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return out;
}

// Works by exclusion: a key not listed counts as a change, so Delete, Backspace, Enter and Tab do.
bool CMemoDlg::KeyModifies(WPARAM key) {
    switch (key) {
    case VK_ESCAPE:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_NUMLOCK:
    case VK_SCROLL:
        return false;
    default:
        return !(key >= VK_F1 && key <= VK_F10);
    }
}

// Sees keys before the controls do. Returning TRUE ends the handling of a key here; the rest go on
// to the base class.
BOOL CMemoDlg::PreTranslateMessage(MSG *msg) {
    if (msg->message == WM_KEYDOWN && IsMemoWindowMessage(m_hWnd, msg->hwnd)) {
        if (KeyModifies(msg->wParam))
            modified = TRUE;
        switch (msg->wParam) {
        case VK_CANCEL:
            return TRUE;
        case VK_TAB:
            // A tab in the text, not a move of the focus.
            if (edit.m_hWnd)
                edit.InsertTextAtSel(L"\t");
            return TRUE;
        case VK_ESCAPE:
            HideThroughRoom();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

// The room control does the hiding, so it takes part however the window is dismissed; without it
// nothing happens.
void CMemoDlg::HideThroughRoom() {
    if (g_pConfDlg && g_pConfDlg->roomCtrl)
        g_pConfDlg->roomCtrl->ShowMemoWindow(FALSE);
}

BOOL CMemoDlg::ConfirmSave() {
    if (!modified || !g_pConfDlg)
        return TRUE;
    // An answer other than yes or no falls through to the final FALSE, so the caller stops and the
    // flag stays set.
    const int answer = g_pConfDlg->ShowMessageModal(g_pConfDlg->LoadText(L"IDS_MEMO_SAVECONFIRM"), 3, 0, 0);
    if (answer == kYes) {
        if (!Save())
            return FALSE; // the text is not lost: the close waits
        modified = FALSE;
        return TRUE;
    }
    if (answer == kNo) {
        modified = FALSE;
        return TRUE;
    }
    return FALSE;
}

// The flag is cleared only after the file has been written; a cancelled dialog or a failed write
// leaves it set.
BOOL CMemoDlg::Save() {
    std::wstring path;
    if (!chooseSaveFile || !chooseSaveFile(m_hWnd, path))
        return FALSE;
    if (!SaveTo(path))
        return FALSE;
    modified = FALSE;
    return TRUE;
}

BOOL CMemoDlg::SaveTo(const std::wstring &chosen) {
    const std::wstring path = IConfDlg::WithTxtExtension(chosen);
    // Brings the kept copy up to date from the control before writing. The modified flag is left
    // to Save.
    text = Text();
    classlib::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        AddLog(LOG_ERROR, L"[CMemoDlg::Save] %s cannot be written (%lu)", path.c_str(), ::GetLastError());
        return FALSE;
    }
    // UTF-16 with its byte-order mark, so text of any language survives the file.
    std::vector<uint8_t> bytes{0xFF, 0xFE};
    // Low byte first, to match the mark: U+20AC is written as AC 20. A surrogate pair is simply
    // two units in turn, so n units give 2 + 2n bytes.
    for (wchar_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
    }
    DWORD written = 0;
    // A write that succeeds but stores fewer bytes than asked counts as a failure too.
    if (!::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        AddLog(LOG_ERROR, L"[CMemoDlg::Save] %s: write failed (%lu)", path.c_str(), ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

// For FF FE 41 00 42 00 43 the loop takes the pairs at 2 and 4 and stops at 6, giving "AB". A file
// holding only the mark gives an empty text.
std::wstring CMemoDlg::DecodeFileText(const std::vector<uint8_t> &bytes) {
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        std::wstring out;
        out.reserve((bytes.size() - 2) / 2);
        // An odd last byte is half a unit: dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            out.push_back(static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8)));
        return out;
    }
    // MultiByteToWideChar treats a length of zero as an error, so an empty file is answered before
    // it.
    if (bytes.empty())
        return {};
    // The first call only measures. As the length is passed explicitly, no terminator is counted
    // and n is exactly the size of the result.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char *>(bytes.data()),
                                        static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char *>(bytes.data()),
                              static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

BOOL CMemoDlg::OpenFrom(const std::wstring &path) {
    classlib::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    std::vector<uint8_t> bytes;
    bool read = false;
    DWORD error = 0;
    if (!file || !::GetFileSizeEx(file.Get(), &size)) {
        // Taken at once, because later calls may overwrite the thread's last error before it is
        // logged.
        error = ::GetLastError();
    } else if (size.QuadPart > kMaxFileBytes) {
        error = ERROR_FILE_TOO_LARGE;
    } else {
        // The limit checked above, 16777216 bytes inclusive, keeps the size well within the DWORD
        // that ReadFile takes.
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        // An empty file counts as read without calling ReadFile; otherwise the whole size must
        // arrive.
        read = bytes.empty() ||
               (::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                got == bytes.size());
        if (!read)
            error = ::GetLastError();
    }
    if (!read) {
        AddLog(LOG_ERROR, L"[CMemoDlg::Open] %s cannot be read (%lu)", path.c_str(), error);
        if (g_pConfDlg)
            g_pConfDlg->ShowMessageModal(g_pConfDlg->LoadText(L"IDS_MEMO_OPENFAIL"), 1, 0, 0);
        return FALSE;
    }
    // Replacing the text is no change of the user's: the modified flag stays as it was.
    const BOOL wasModified = modified;
    text = DecodeFileText(bytes);
    if (edit.m_hWnd)
        ::SetWindowTextW(edit.m_hWnd, text.c_str());
    // SetWindowTextW raises EN_CHANGE before it returns, and OnMessage sets the flag then, so the
    // old value has to be put back after it.
    modified = wasModified;
    return TRUE;
}

void CMemoDlg::OnNewFile() {
    if (!ConfirmSave())
        return;
    text.clear();
    if (edit.m_hWnd) {
        ::SendMessageW(edit.m_hWnd, EM_SETSEL, 0, -1);
        // Replaces the selection made above, which spans the whole text, with nothing. This raises
        // EN_CHANGE, so the flag is cleared afterwards.
        edit.InsertTextAtSel(L"");
    }
    modified = FALSE;
}

// The question about unsaved text comes before the file dialog, so a cancel there never shows the
// dialog.
void CMemoDlg::OnOpenFile() {
    if (!ConfirmSave())
        return;
    std::wstring path;
    if (chooseOpenFile && chooseOpenFile(m_hWnd, path))
        OpenFrom(path);
}

void CMemoDlg::OnMenuButton() {
    RECT button{};
    if (!menu || !menuButton.m_hWnd || !::GetWindowRect(menuButton.m_hWnd, &button))
        return;
    // TPM_RETURNCMD hands back the chosen id instead of posting a command, and 0 when the menu is
    // dismissed. The menu opens from the button's lower left corner, in screen coordinates.
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RETURNCMD, button.left,
                                                           button.bottom, 0, m_hWnd, nullptr));
    // Sent back as WM_COMMAND so that OnMessage stays the one place that runs the commands.
    if (chosen)
        ::SendMessageW(m_hWnd, WM_COMMAND, chosen, 0);
}

// The menu button stays at the left while the other two follow the right edge: at a width of 300,
// minimise sits at x 266 and close at x 284.
void CMemoDlg::Layout(int cx, int cy) {
    if (!edit.m_hWnd)
        return;
    floatingpane::PlaceControl(menuButton.m_hWnd, 4, 4, 13, 12, true);
    RECT r{};
    if (minimizeButton.m_hWnd && ::GetWindowRect(minimizeButton.m_hWnd, &r))
        floatingpane::PlaceControl(minimizeButton.m_hWnd, cx - 34, 4, r.right - r.left, r.bottom - r.top,
                                   true);
    if (closeButton.m_hWnd && ::GetWindowRect(closeButton.m_hWnd, &r))
        floatingpane::PlaceControl(closeButton.m_hWnd, cx - 16, 4, r.right - r.left, r.bottom - r.top, true);
    // Without a title picture the text starts at the top. With one 20 high and a client height of
    // 220, it starts at 20 and is 200 high.
    const int top = title[0].IsLoaded() ? title[0].height : 0;
    floatingpane::PlaceControl(edit.m_hWnd, 0, top, cx, cy - top, true);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CMemoDlg::Paint() {
    PAINTSTRUCT paint{};
    // BeginPaint and EndPaint run even when nothing is drawn, because they validate the window;
    // otherwise WM_PAINT would keep coming.
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    if (::IsIconic(m_hWnd)) {
        ::SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        // Centres the icon, rounding an odd remainder up: a client width of 40 and an icon of 32
        // give x = 4.
        if (icon)
            ::DrawIcon(dc, (client.right - ::GetSystemMetrics(SM_CXICON) + 1) / 2,
                       (client.bottom - ::GetSystemMetrics(SM_CYICON) + 1) / 2, icon);
    } else if (title[0].IsLoaded() && title[1].IsLoaded() && title[2].IsLoaded()) {
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        // The middle strip fills what the outer two leave: outer widths of 50 and 80 in a window
        // of 300 leave 170 from x 50, and the right one starts at 220.
        const int width = window.right - window.left;
        title[0].Draw(dc, 0, 0);
        title[1].Draw(dc, title[0].width, 0, width - title[0].width - title[2].width, title[1].height);
        title[2].Draw(dc, width - title[2].width, 0);
    }
    ::EndPaint(m_hWnd, &paint);
}

// True means the message is finished and result holds the answer; false lets default handling
// continue.
bool CMemoDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_MEMO_EDIT && HIWORD(wParam) == EN_CHANGE) {
            // A change by the mouse (a paste from the context menu) counts as typing too.
            modified = TRUE;
            break;
        }
        switch (LOWORD(wParam)) {
        case IDC_MEMO_MENU:
            OnMenuButton();
            break;
        case IDC_MEMO_MINIMIZE:
            ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            break;
        case IDC_MEMO_CLOSE:
            if (g_pConfDlg && g_pConfDlg->roomFrame)
                HideThroughRoom();
            break;
        case kCmdNew:
            OnNewFile();
            break;
        case kCmdOpen:
            OnOpenFile();
            break;
        case kCmdSave:
            Save();
            break;
        default:
            // Commands not known here go to the base class, skipping the shared answer below.
            return CDialog::OnMessage(message, wParam, lParam, result);
        }
        result = 0;
        return true;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of the command itself, so they are masked off before
        // comparing. Others, such as the SC_MINIMIZE sent by the minimise button, get default
        // handling.
        if ((wParam & 0xFFF0) != SC_CLOSE)
            return false;
        HideThroughRoom();
        result = 0;
        return true;
    // WM_NCLBUTTONDOWN carries screen coordinates, hence the conversion; HTCAPTION makes the
    // system start its own move loop. The casts to short keep the sign of the packed values.
    case WM_LBUTTONDOWN: {
        // The window has no caption: the whole client area drags it.
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ::ClientToScreen(m_hWnd, &at);
        ::SendMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
        result = 0;
        return true;
    }
    case WM_SIZE:
        Layout(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        // The controls are placed, but default handling of the new size still follows.
        return false;
    case WM_GETMINMAXINFO: {
        auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
        const RECT work = floatingpane::WorkAreaOf(m_hWnd);
        // The smallest size is also the one the window opens with; the largest is the work area,
        // so dragging a border cannot make it bigger than that.
        info->ptMinTrackSize = {kMinWidth, kMinHeight};
        info->ptMaxTrackSize = {work.right - work.left, work.bottom - work.top};
        result = 0;
        return true;
    }
    case WM_PAINT:
        Paint();
        result = 0;
        return true;
    default:
        break;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}
