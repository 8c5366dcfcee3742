// The desktop-share window (template 398): hosts the viewer program's window ("ViewerMDI_Window")
// as a child, docked in the room frame or floating as a top-level window with its own title
// strip; keeps the floating placement in "Floating_DS"; lets the user move and resize the floating
// window by its edges; stops the local user's own share. The session owns it by pointer (dsDlg)
// and destroys it; user-interface thread only.
#pragma once

#include "shell/VLConfDialog.h"

#include <windows.h>

#include <string>

class CRoomVideoViewTopDlg;

class CDSDlg : public CVLConfDialog {
public:
    static constexpr UINT kTemplate = 398;
    static constexpr int kStripHeight = 27;
    static constexpr wchar_t kViewerClass[] = L"ViewerMDI_Window";

    explicit CDSDlg(classlib::CWnd *roomFrame);
    ~CDSDlg() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG *msg) override;

    // The floating rectangle from the saved "Floating_DS" fields (left, top, width, height) when
    // they lie on the virtual screen, else the centred default on the work area; never larger
    // than the work area.
    static RECT ChooseFloatingRect(int left, int top, int width, int height, const RECT &virtualScreen,
                                   const RECT &workArea, BOOL sidePane);
    // The rectangle after dragging an edge (hit-test code 10 to 17) to the cursor; width kept
    // between 300 and the work-area width, height between 200 and its height.
    static RECT ResizeByEdge(const RECT &window, UINT edge, POINT cursor, SIZE workArea);

    void LoadFloatingState();
    void SaveFloatingState();
    void SetFloating(BOOL on);
    // Shows the child at the rectangle, inside a 2-pixel border while floating and not maximised.
    void PositionChild(HWND child, int x, int y, int cx, int cy);
    // Takes the viewer program's window in; FALSE when there is none.
    BOOL AttachViewerWindow();
    // Gives the viewer's window back to the desktop and lets its input thread go again, so that a
    // hung viewer cannot hold the client's input.
    void DetachViewerWindow();
    void StopDesktopShare();
    // Centres the window on the primary screen, floats it and maximises it through the title strip.
    void MaximizeOnPrimary();
    // The floating rectangle of that size centred on a screen of the given size.
    static RECT CentreOnScreen(const RECT &window, SIZE screen);
    BOOL IsLocalSharer() const;
    HWND ViewerWindow() const { return viewer; }

    UINT state = 0;     // 0 normal, 1 maximised by the system, 2 maximised by the title strip
    UINT maximized = 0; // maximised by the title strip
    UINT initialized = 0;
    RECT restoredRect = {};
    HICON icon = nullptr;
    UINT floating = 0;
    CRoomVideoViewTopDlg *titleStrip = nullptr;
    UINT sizingEdge = 0;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    RECT WorkArea() const;
    void PlaceViewer();
    void FitToWorkArea();
    void EnsureTitleStrip();
    bool OnMouse(UINT message, LPARAM lParam);

    classlib::CWnd *roomFrame;
    HWND viewer = nullptr;
    DWORD viewerThread = 0; // the viewer's input thread while attached to ours
};
