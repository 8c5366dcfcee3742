// The room's memo window (template 385): a skinned notepad beside the conference with a
// light-yellow rich text, a menu button (New, Open, Save), minimise and close. Its text stays on
// this machine: saved as UTF-16 with a byte-order mark, opened from UTF-16 (by its mark) or the
// system's ANSI code page. Owned by the room control window, which creates it on first use and
// afterwards only shows and hides it; the main dialog asks it before a close whether it may go.
// User-interface thread.
#pragma once

#include "room/RoomResourceIds.h"

#include "people/RichEditCtrlQX.h"
#include "shell/BLPictureEx.h"
#include "shell/HBitmapButton.h"

#include "classlib/Dialog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CMemoDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = IDD_MEMO;
    static constexpr UINT kCmdNew = 32812;
    static constexpr UINT kCmdOpen = 32813;
    static constexpr UINT kCmdSave = 32814;
    static constexpr int kMinWidth = 300;
    static constexpr int kMinHeight = 220;
    // A memo file larger than this is refused rather than read.
    static constexpr uint32_t kMaxFileBytes = 16u << 20;

    explicit CMemoDlg(classlib::CWnd *parent) : CDialog(kTemplate, parent) {}
    ~CMemoDlg() override;

    BOOL Create();
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG *msg) override;

    // When the memo is modified asks "IDS_MEMO_SAVECONFIRM" (yes, no, cancel); yes saves.
    // TRUE when the memo may be dropped, FALSE on cancel and when the text stays unsaved.
    BOOL ConfirmSave();
    // The save dialog, then SaveTo; TRUE when saved.
    BOOL Save();
    // The text as UTF-16 with its byte-order mark; ".txt" is added unless the name ends in it.
    BOOL SaveTo(const std::wstring &path);
    // The file's text replaces the memo's; a file that cannot be read is logged and reported,
    // the text unchanged.
    BOOL OpenFrom(const std::wstring &path);
    // UTF-16 when the bytes begin with its little-endian mark, else the ANSI code page.
    static std::wstring DecodeFileText(const std::vector<uint8_t> &bytes);
    // Whether a key press changes the memo: navigation, modifiers, Escape and F1 to F10 do not.
    static bool KeyModifies(WPARAM key);

    // The memo's text: the text area's while the window exists, else the kept one.
    std::wstring Text() const;
    HWND Edit() const { return edit.m_hWnd; }

    BOOL modified = FALSE;
    std::wstring text; // kept for the window and taken from it on each save
    // Asks for the file to save to (the common save dialog); FALSE when cancelled.
    std::function<BOOL(HWND owner, std::wstring &path)> chooseSaveFile;
    // Asks for the file to open (the common open dialog); FALSE when cancelled.
    std::function<BOOL(HWND owner, std::wstring &path)> chooseOpenFile;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void HideThroughRoom();
    void OnNewFile();
    void OnOpenFile();
    void OnMenuButton();
    void Layout(int cx, int cy);
    void Paint();

    CHBitmapButton menuButton, minimizeButton, closeButton;
    CRichEditCtrlQX edit;
    HMENU menu = nullptr;
    HICON icon = nullptr;
    CBLPictureEx title[3];
};
