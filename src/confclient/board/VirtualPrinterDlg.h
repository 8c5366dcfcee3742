// CVirtualPrinterDlg: the print view of the whiteboard. A printed job or an opened document is
// converted by the board into pages that the board draws in this window (its sub-view of kind
// 1); the user pages through them, rotates or deletes pages or documents, then accepts or
// cancels. The window keeps no page data: it shows what the board reports (events 18 and 19)
// and sends every action to the board (methods 45, 46, 48, 54).
// One per board: the room main view keeps the room's, the session the lobby's. Modeless; the
// object deletes itself after its window is destroyed, clearing its owner's pointer first.
// UI thread.
#pragma once

#include "shell/BLPictureEx.h"
#include "shell/BLStatic.h"
#include "shell/BLToolTipCtrl.h"
#include "shell/HBitmapButton.h"

#include "classlib/Dialog.h"
#include "classlib/Gdi.h"

#include <windows.h>

#include <string>

class CBLBoard2;

class CVirtualPrinterDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 11051;
    static constexpr UINT kMinimize = 1006, kClose = 1003, kRestore = 1411, kMaximize = 1410, kRotate = 20047,
                          kScrollBar = 10093, kLabel = 1047, kBusy = 1549, kTitle = 1033;
    static constexpr UINT kMenuDeletePage = 32976, kMenuDeleteDocument = 32977, kMenuRotatePage = 33014,
                          kMenuRotateDocument = 33015;
    static constexpr int kMinWidth = 420, kMinHeight = 350;
    // PrintGoPage takes 16-bit pages: counts and pages from the board stay within this.
    static constexpr long kMaxPage = 32767;
    static constexpr wchar_t kWindowText[] = L"Virtual Image Printer";

    // lobby: the lobby board's navigator (the session's); otherwise the room board's.
    CVirtualPrinterDlg(classlib::CWnd *parent, BOOL lobby);

    // Board event 18: range TRUE gives the page count, FALSE the page shown.
    void SetPageScroll(BOOL range, long value);
    // Board event 19 with the converting flag clear; the fifth value is not used.
    void UpdateDocPageLabel(long page, long pageCount, long document, long documentCount, BOOL ignored,
                            short rotationLocked);
    // Reads "BoardOpen_PreviewPos" ("maximised,x,y,width,height"), checks it against the
    // virtual screen and the work area, keeps it as the normal rectangle and returns it.
    void LoadWindowRect(RECT *out);
    // The rule of LoadWindowRect over given screens: the stored text, the virtual screen and
    // the work area; sets maximised from the text.
    static RECT CheckedWindowRect(const std::wstring &stored, const RECT &virtualScreen, const RECT &workArea,
                                  BOOL *maximised);

    void Maximize();
    void Restore();

    BOOL OpenMaximized() const { return openMaximized; }
    long PageCount() const { return pageCount; }
    long CurrentPage() const { return currentPage; }
    HMENU ContextMenu() const { return contextMenu; }
    BOOL IsLobby() const { return lobby; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG *msg) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    void PostNcDestroy() override { delete this; }

private:
    CBLBoard2 *Board() const;
    std::wstring Text(const wchar_t *key) const;
    std::wstring AppKey() const;
    void GoPage(short how, long page);
    void OnContextCommand(UINT id);
    void OnVScroll(int code, int position);
    void OnMouseWheel(short delta);
    void OnRightButtonDown(POINT at);
    void OnLeftButtonDown(POINT at);
    void OnMouseMove(POINT at);
    void OnSize(int cx, int cy);
    void OnPaint();
    void OnDestroy();
    void PlaceBusyAnimation(int cx, int cy);
    BOOL SetEdgeCursor();
    int TitleHeight() const;

    CHBitmapButton minimizeButton;
    CHBitmapButton closeButton;
    CHBitmapButton restoreButton;
    CHBitmapButton maximizeButton;
    CHBitmapButton cancelButton;
    CHBitmapButton rotateButton;
    CHBitmapButton okButton;
    CBLStatic label;
    CBLStatic title;
    CPictureEx busy;
    CBLToolTipCtrl toolTip;
    HMENU contextMenu = nullptr;
    classlib::UniqueIcon icon;
    CBLPictureEx titleLeft, titleMiddle, titleRight;
    BOOL picturesLoaded = FALSE;
    classlib::UniqueBrush backgroundBrush;

    BOOL lobby;
    RECT viewRect = {};
    RECT normalRect = {};
    long pageCount = 0;
    long currentPage = 0;
    LRESULT resizeEdge = 0;
    BOOL openMaximized = FALSE;
};
