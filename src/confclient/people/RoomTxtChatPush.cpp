// The room chat's file-push line and received files. The line is drawn in place as pictures (a
// spacer, the bar, the caption) after a line break and two blanks; progressPos is the caption's
// position, so the bar sits just before it. The sender's line ends with a cancel link. Received
// files' paths are links kept in the room control window's slots.
#include "RoomTxtChatDlg.h"

#include "room/RoomCtrlDlg.h"
#include "session/IConfDlg.h"
#include "session/LanguageTextTable.h"
#include "shell/ClientLog.h"

#include "classlib/ComPtr.h"
#include "classlib/Format.h"

#include <shellapi.h>

namespace {

// Gives an empty text without a session, which ShowPushProgress relies on when it tests the cancel
// text before making a link.
std::wstring PushLineText(const wchar_t *key) {
    return g_pConfDlg ? g_pConfDlg->LoadText(key) : std::wstring();
}

constexpr COLORREF kBarFill = 0x00FFFF93;

} // namespace

// Compares code units without regard to case and independently of the user's locale, which suits
// file paths. Texts of different length are rejected before the system call.
bool CRoomTxtChatDlg::SameTextNoCase(const std::wstring &a, const std::wstring &b) {
    return a.size() == b.size() && ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                                          static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The highlight is hidden after each selection, so that the ranges selected for replacing pictures
// don't show as marked text.
void CRoomTxtChatDlg::SelectOutput(LONG from, LONG to) {
    const HWND out = OutputField();
    ::SendMessageW(out, EM_SETSEL, static_cast<WPARAM>(from), to);
    ::SendMessageW(out, EM_HIDESELECTION, TRUE, 0);
}

// The picture replaces the current selection, so callers select the target range first. A failure
// is logged and the display goes on without the picture. The bitmap still belongs to the caller,
// which frees it after this returns.
void CRoomTxtChatDlg::InsertPicture(HBITMAP bitmap) {
    if (!picture)
        return;
    classlib::ComPtr<IRichEditOle> ole;
    *ole.Receive() = output.GetRichEditOle();
    const HRESULT hr = picture->InsertBitmap(ole.Get(), bitmap);
    if (FAILED(hr))
        AddLog(LOG_ERROR, L"[CRoomTxtChatDlg] a push line picture could not be inserted (0x%08lX)",
               static_cast<unsigned long>(hr));
}

// Draws a framed white box, fills its left part and centres the text over it. If the bitmap can't
// be created an empty handle is returned, and DrawPushProgressBitmap then inserts nothing.
classlib::UniqueBitmap CRoomTxtChatDlg::MakePushBarBitmap(int percent, int width, int height) const {
    classlib::WindowDC screen(OutputField());
    classlib::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen, width, height));
    if (!bitmap)
        return bitmap;
    classlib::BitmapDC dc(screen, bitmap.Get());
    RECT all{0, 0, width, height};
    ::SetBkMode(dc, TRANSPARENT);
    classlib::UniquePen pen(::CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    {
        classlib::SelectGuard usePen(dc, pen.Get());
        classlib::SelectGuard useBrush(dc, ::GetStockObject(WHITE_BRUSH));
        ::Rectangle(dc, 0, 0, width, height);
    }
    // Keeps the fill inside the box: 150 percent is drawn as 100 and a negative value as 0.
    const int clamped = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    // Whole pixels, rounded down: 45 percent of a width of 130 gives 58. The fill starts at 1, so
    // the upper frame line remains visible.
    RECT done{0, 1, clamped * width / 100, height};
    classlib::UniqueBrush fill(::CreateSolidBrush(kBarFill));
    ::FillRect(dc, &done, fill.Get());
    const std::wstring text =
        percent >= 100 ? PushLineText(L"IDS_MSG_PUSH_END") : classlib::Format(L"%d %%", percent);
    classlib::SelectGuard useFont(dc, font.Get());
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return bitmap;
}

// The blank form is a bitmap of the asked size without the bar's drawing; ShowPushProgress uses it
// as the narrow spacer. Both forms end up in InsertPicture, and the local handle is freed on
// return.
void CRoomTxtChatDlg::DrawPushProgressBitmap(int percent, BOOL blank, int width, int height) {
    classlib::UniqueBitmap bitmap;
    if (blank) {
        classlib::WindowDC screen(OutputField());
        bitmap.Reset(::CreateCompatibleBitmap(screen, width, height));
    } else {
        bitmap = MakePushBarBitmap(percent, width, height);
    }
    if (bitmap)
        InsertPicture(bitmap.Get());
}

// Draws the caption picture over the current selection. A percent equal to kNoProgressLine stands
// for a cancelled push: the caption then gets the cancel text, and the rest of the open line is
// removed afterwards.
void CRoomTxtChatDlg::DrawPushCaption(int percent, const std::wstring &caption, int width, int height) {
    const HWND out = OutputField();
    classlib::WindowDC screen(out);
    classlib::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen, width, height));
    // The inner block ends before the insertion, so the bitmap is no longer selected into a device
    // context when InsertPicture hands it on.
    if (bitmap) {
        classlib::BitmapDC dc(screen, bitmap.Get());
        RECT all{0, 0, width, height};
        ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::SetBkMode(dc, TRANSPARENT);
        const HWND main = g_pConfDlg ? g_pConfDlg->MainWindow() : nullptr;
        // This font belongs to the main window and must not be deleted here. The pane's own font
        // is the fallback when the window is absent or reports none.
        HFONT mainFont = main ? reinterpret_cast<HFONT>(::SendMessageW(main, WM_GETFONT, 0, 0)) : nullptr;
        classlib::SelectGuard useFont(dc, mainFont ? mainFont : font.Get());
        const std::wstring text =
            L" " + (percent == static_cast<int>(kNoProgressLine) ? PushLineText(L"IDS_MSG_PUSHSEND_CANCEL")
                    : percent >= 100                             ? PushLineText(L"IDS_MSG_PUSHRECV_END")
                                                                 : caption);
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    if (bitmap)
        InsertPicture(bitmap.Get());
    // For normal progress the work ends here. The removal below needs both a cancelled push and an
    // open line.
    if (percent != static_cast<int>(kNoProgressLine) || progressPos == kNoProgressLine)
        return;
    // The cancelled caption stays at the end of the previous line; the rest of the line goes.
    const LONG at = static_cast<LONG>(progressPos);
    // The five positions before the caption are the line break, two blanks, the spacer and the
    // bar. With the caption at 105, the range 100 to 105 goes and the caption moves to 100.
    SelectOutput(at >= 5 ? at - 5 : 0, at);
    output.InsertTextAtSel(L"");
    // Forgetting the position makes the next push open a new line instead of drawing over this
    // one.
    progressPos = kNoProgressLine;
    cancelLinkShown = FALSE;
}

// The first call for a push opens a line at the end of the text; later calls replace the bar and
// the caption in place. This works because an inserted picture takes one character position, so
// progressPos stays right from one update to the next.
void CRoomTxtChatDlg::ShowPushProgress(int percent, const std::wstring &caption) {
    IConfDlg *s = g_pConfDlg;
    const HWND out = OutputField();
    if (!out || !s || !s->GetRoomInfo(s->roomType))
        return;
    ::SendMessageW(out, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    bool opened = false;
    if (progressPos == kNoProgressLine) {
        CHARRANGE end{};
        ::SendMessageW(out, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&end));
        output.InsertTextAtSel(L"\n   ");
        ::SendMessageW(out, EM_SETSEL, static_cast<WPARAM>(-1), -1);
        ::SendMessageW(out, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&end));
        // With 100 characters before the insertion, the break is at 100, the blanks are at 101 to
        // 103 and the end is 104. The spacer replaces the third blank, the bar gets 104 and the
        // caption 105, which is the value kept.
        progressPos = static_cast<uint32_t>(end.cpMax) + 1;
        SelectOutput(end.cpMax - 1, end.cpMax);
        DrawPushProgressBitmap(percent, TRUE, 1, 17);
        opened = true;
    }
    const LONG at = static_cast<LONG>(progressPos);
    // On the first call this range lies past the end of the text, so the bar is appended. On later
    // calls it covers the old bar, which is replaced. The caption's range works in the same way.
    SelectOutput(at - 1, at);
    DrawPushProgressBitmap(percent, FALSE, 130, 17);
    SelectOutput(at, at + 1);
    DrawPushCaption(percent, caption, 204, 15);
    const CRoomCtrlDlg *ctrl = g_pRoomCtrlDlg;
    const std::wstring cancelText = PushLineText(L"IDS_MSG_CANCEL");
    // The link is added once for a line, and just while this side is sending. An empty cancel text
    // is left out because there would be nothing to click.
    if (!cancelLinkShown && ctrl && ctrl->pushSending && !cancelText.empty()) {
        ::SendMessageW(out, EM_SETSEL, static_cast<WPARAM>(-1), -1);
        // Sets the colour at the insertion point, so the link's text doesn't take over the colour
        // of whatever was written before it.
        CHARFORMAT2W black{};
        black.cbSize = sizeof(black);
        black.dwMask = CFM_COLOR;
        black.crTextColor = 0;
        ::SendMessageW(out, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&black));
        output.InsertTextAtSel((L"  " + cancelText + L"\n").c_str());
        cancelLinkShown = TRUE;
        // The cancel text may stand in earlier lines too; the last occurrence is the one just
        // inserted.
        SetLink(FindLastOccurrence(cancelText), TRUE);
    }
    // A finished push leaves its pictures in the text but gives up the position, so the next push
    // starts its own line. The cancel link goes dead because there is nothing left to cancel.
    if (percent >= 100) {
        progressPos = kNoProgressLine;
        cancelLinkShown = FALSE;
        DisableLinkIfActive(4, cancelText);
    }
    if (opened) {
        TrimOldLines();
        ::SendMessageW(out, WM_VSCROLL, SB_BOTTOM, 0);
    }
    ::SendMessageW(out, EM_SETSEL, static_cast<WPARAM>(-1), -1);
}

// pushPending is cleared even when no line is open. Otherwise the caption is selected and redrawn
// with kNoProgressLine as percent, which makes DrawPushCaption write the cancelled text and remove
// the bar.
void CRoomTxtChatDlg::CancelPushDisplay() {
    pushPending = FALSE;
    if (!OutputField() || progressPos == kNoProgressLine)
        return;
    const LONG at = static_cast<LONG>(progressPos);
    SelectOutput(at, at + 1);
    DrawPushCaption(static_cast<int>(kNoProgressLine), std::wstring(), 204, 15);
    ::SendMessageW(OutputField(), EM_SETSEL, static_cast<WPARAM>(-1), -1);
}

void CRoomTxtChatDlg::OnCancelLinkClicked() {
    const std::wstring cancelText = PushLineText(L"IDS_MSG_CANCEL");
    // Only a live link cancels: the push is cancelled, and 522 sent, once.
    if (!IsLinkAt(FindLastOccurrence(cancelText)))
        return;
    if (g_pRoomCtrlDlg)
        g_pRoomCtrlDlg->CancelFilePush(TRUE);
    // Returns early if no line is open, so the link is disabled below in either case.
    CancelPushDisplay();
    DisableLinkIfActive(4, cancelText);
}

// Stores the path under its slot and turns its text in the chat into a link. The path is searched
// for in the chat, so it has to be written there before this call.
void CRoomTxtChatDlg::LinkReceivedFile(const std::wstring &path, int slot, BOOL wrapped) {
    if (slot < 0 || slot >= kReceivedSlots)
        return;
    std::wstring &kept = receivedPaths[static_cast<size_t>(slot)];
    // The slot is reused after the wrap: the path it held stops being clickable.
    if (wrapped && !kept.empty())
        DisableLinkIfActive(3, kept);
    // Cleared before the length check, so a path that is too long leaves an empty slot instead of
    // the previous file's path.
    kept.clear();
    if (path.size() > kMaxLinkedPath) {
        AddLog(LOG_ERROR, L"[CRoomTxtChatDlg] the received file's path has %u characters, over %u: no link",
               static_cast<unsigned>(path.size()), static_cast<unsigned>(kMaxLinkedPath));
        return;
    }
    kept = path;
    SetLink(FindLastOccurrence(path), TRUE);
}

// Looks through the slots in use, limited to the array's size. Empty slots are skipped, as an
// empty text would otherwise match one. The stored path is returned, not the clicked text, whose
// case may differ.
std::wstring CRoomTxtChatDlg::FindReceivedPath(const std::wstring &text, int used) const {
    for (int i = 0; i < used && i < kReceivedSlots; ++i)
        if (!receivedPaths[static_cast<size_t>(i)].empty() &&
            SameTextNoCase(receivedPaths[static_cast<size_t>(i)], text))
            return receivedPaths[static_cast<size_t>(i)];
    return std::wstring();
}

// FALSE means that the text isn't a known received file, so the caller can treat the click as
// something else. A handler in showReceivedFile takes the place of opening Explorer.
BOOL CRoomTxtChatDlg::OnReceivedFileClicked(const std::wstring &text) {
    const CRoomCtrlDlg *ctrl = g_pRoomCtrlDlg;
    if (!ctrl || ctrl->pushSlotIndex < 1)
        return FALSE;
    const std::wstring path = FindReceivedPath(text, ctrl->pushSlotIndex);
    if (path.empty())
        return FALSE;
    if (showReceivedFile) {
        showReceivedFile(path);
        return TRUE;
    }
    // The quotes keep a path with blanks together, as in /select,"C:\My Files\a.txt". Explorer
    // then opens the folder with the file marked.
    const std::wstring arguments = L"/select,\"" + path + L"\"";
    const HINSTANCE started =
        ::ShellExecuteW(m_hWnd, L"open", L"explorer.exe", arguments.c_str(), nullptr, SW_SHOWNORMAL);
    // ShellExecuteW reports success with a value above 32. A failure is just logged and TRUE is
    // still returned, because the click did belong to a received file.
    if (reinterpret_cast<INT_PTR>(started) <= 32)
        AddLog(LOG_ERROR, L"[CRoomTxtChatDlg] the folder of %s could not be shown (%d)", path.c_str(),
               static_cast<int>(reinterpret_cast<INT_PTR>(started)));
    return TRUE;
}
