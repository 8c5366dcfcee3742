/*
 * Shows a file transfer as a small dialog with a skin picture, a bar and a shortened file name.
 * total stays negative until Begin: an AddProgress before that only notes where the transfer
 * resumes, Begin turns this into the number of bytes left, and later calls add to done. The counts
 * are kept even without a window, and ShowPosition carries them to the bar once it is subclassed.
 */
#include "FileSProgressDlg.h"

#include "shell/ClientLog.h"
#include "shell/InfoDlg2.h"

#include <commctrl.h>

namespace {
constexpr int kBase = 500; // the bar runs from 500 so that its start shows as empty
constexpr uint32_t kBlock = 1366;
constexpr COLORREF kBarColour = 0x7F0000;
} // namespace

CFileSProgressDlg::CFileSProgressDlg(classlib::CWnd *parent) : CDialog(kTemplate, parent) {}

BOOL CFileSProgressDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Tested before the bar is subclassed: after a failure bar.m_hWnd stays null, so ShowPosition
    // does nothing.
    if (!LoadSkinPicture(background, L"back_FSendbarDlg.gif", 10444)) {
        AddLog(LOG_ERROR,
               L"[CFileSProgressDlg] neither back_FSendbarDlg.gif nor BACKIMAGE 10444 could be loaded");
        return FALSE;
    }
    bar.SubclassDlgItem(kBarControl, m_hWnd);
    bar.SetBkColor(RGB(255, 255, 255));
    bar.SetGradientColors(kBarColour, kBarColour);
    bar.SetTextColors(RGB(255, 255, 255), kBarColour);
    bar.SetTextFormat(L"                %d%%");
    ShowPosition();
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, background.width, background.height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

bool CFileSProgressDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps{};
        // BeginPaint validates the update region; without it Windows would go on sending WM_PAINT.
        const HDC dc = ::BeginPaint(m_hWnd, &ps);
        background.Draw(dc, 0, 0);
        ::EndPaint(m_hWnd, &ps);
        result = 0;
        return true;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

void CFileSProgressDlg::ShowPosition() {
    if (!bar.m_hWnd)
        return;
    bar.SetRange32(kBase, kBase + range);
    bar.SetPos(kBase + static_cast<int>(done));
}

void CFileSProgressDlg::SetLayout(const std::wstring &fontFace, int fontHeight, int width, int height) {
    if (!m_hWnd)
        return;
    // A negative height asks for the character height instead of the cell height. The label does
    // not own its font, so the member has to keep it alive.
    font.Reset(::CreateFontW(-fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                             0, fontFace.c_str()));
    const HWND label = ::GetDlgItem(m_hWnd, kNameControl);
    if (font)
        ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
    ::SetWindowPos(::GetDlgItem(m_hWnd, kBarControl), nullptr, 8, 13, width + 1, height + 3,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(label, nullptr, 8, height + 19, width, height - 2, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFileSProgressDlg::Begin(uint32_t totalBytes, const std::wstring &fileName) {
    total = totalBytes ? totalBytes : kBlock;
    shownName = fileName.size() > 14 ? fileName.substr(0, 12) + L"..." : fileName;
    // With 10000 bytes in all and 4000 already there the range is 6000, and the bar runs from 500
    // to 6500. The cap keeps kBase + range within an int.
    range = static_cast<int>(std::min<int64_t>(total - startOffset, 0x7FFFFFFF - kBase));
    if (!m_hWnd)
        return;
    ::SetDlgItemTextW(m_hWnd, kNameControl, shownName.c_str());
    ShowPosition();
}

void CFileSProgressDlg::AddProgress(uint32_t offset, uint32_t bytes) {
    if (total < 0) {
        startOffset = offset;
        return;
    }
    done += bytes;
    if (!m_hWnd)
        return;
    ShowPosition();
    // True for ranges up to 1366, a transfer of one block at most; the dialog is then repainted
    // along with its background.
    if (range < static_cast<int>(kBlock) + 1)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}
