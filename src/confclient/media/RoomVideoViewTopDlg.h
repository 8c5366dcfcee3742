// CRoomVideoViewTopDlg: the 27-pixel title strip of a caption-less floating window (template
// 471): the floating video grid (owner kind 0) or the desktop-share window (kind 1). A title and
// five buttons (presentation, minimise, maximise or restore, close); it moves its owner when
// dragged, maximises or restores it on a double click, switches it into and out of
// presentation (covering a whole monitor) and hides the pointer while it rests over the owner in
// presentation (timer 1258). A child of its owner, which destroys it and deletes the object.
// User-interface thread. The clock, the pointer position and the pointer's visibility can be
// replaced (tests).
#pragma once

#include "shell/BLBitmapButton.h"
#include "shell/BLPictureEx.h"
#include "shell/BLStatic.h"
#include "shell/HBitmapButton.h"
#include "shell/VLConfDialog.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CRoomVideoViewTopDlg : public CVLConfDialog {
public:
    static constexpr UINT kTemplate = 471;
    static constexpr UINT kTitle = 1357, kPresentation = 1414, kMinimize = 1006, kMaximize = 1410,
                          kRestore = 1411, kClose = 1003;
    static constexpr UINT kRestoreCommand = kRestore;
    static constexpr UINT_PTR kPointerTimer = 1258;
    static constexpr UINT kPointerPeriod = 1000;
    static constexpr int kHeight = 27;
    using TickSource = std::function<uint32_t()>;
    using CursorSource = std::function<POINT()>;
    using PointerSink = std::function<void(BOOL show)>;

    CRoomVideoViewTopDlg(int ownerKind, classlib::CWnd *owner);
    ~CRoomVideoViewTopDlg() override;

    BOOL Create();
    // Tooltips "IDCT_BTN_PRESENTATION", "IDCT_BTN_MINIMIZE", "IDCT_BTN_MAXIMIZE", "IDCT_BTN_RESTORE",
    // "IDCT_BTN_ROOMCLOSE" on its buttons; the texts in that order.
    std::vector<std::wstring> InitToolTips() const;
    // Presentation of the owner on or off.
    void SetOwnerMaximized(BOOL on);
    void SetHoverTimer(BOOL on);
    // One tick of the pointer timer.
    void OnPointerTick();
    // The owner's presentation flag and its Windows maximised state.
    bool OwnerInPresentation() const;
    bool OwnerZoomed() const;

    void SetClock(TickSource source) { clock = std::move(source); }
    void SetCursorSource(CursorSource source) { cursor = std::move(source); }
    void SetPointerSink(PointerSink sink) { pointer = std::move(sink); }

    BOOL PreTranslateMessage(MSG *msg) override;
    BOOL DestroyWindow() override;
    void OnOK() override {}

    int ownerKind; // 0 the video grid, 1 the desktop-share window
    classlib::CWnd *owner;
    int state = 1; // 1 normal, 2 presentation
    BOOL ownerMaximized = FALSE;
    RECT savedOwnerRect = {};
    BOOL ownerWasZoomed = FALSE; // the owner was maximised when its presentation began
    BOOL tooltipsPending = TRUE;
    // GetTickCount of the last pointer tick (or hook movement) with the pointer outside the owner.
    DWORD lastActivity = 0;
    std::wstring title;

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void OnCommand(UINT id);
    void Maximize();
    void Restore();
    void OnLButtonDblClk(int x, int y);
    void OnSize(int cx, int cy);
    void ShowMaximizeOrRestore();
    // The skin: the strip's four pictures, the buttons' bitmaps and the title's font and colour.
    void LoadSkin();
    void EraseBackground(HDC dc);
    uint32_t Now() const;
    POINT CursorPos() const;
    HWND OwnerWindow() const { return owner ? owner->m_hWnd : nullptr; }

    TickSource clock;
    CursorSource cursor;
    PointerSink pointer;
    bool timerOn = false;
    CBLPictureEx picLeft, picMiddle, picRight, picBar;
    CBLBitmapButton presentationButton, maximizeButton, restoreButton, closeButton;
    CHBitmapButton minimizeButton;
    CBLStatic titleStatic;
};
