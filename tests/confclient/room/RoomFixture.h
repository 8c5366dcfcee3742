// Fixtures of the room window tests: the stand-in language library as the resource module with
// its text table, OLE and the stand-in whiteboard control registered, a session whose modal
// boxes are answered by the test, the client log captured, and the room frame and control
// window created from their templates.
#pragma once

#include "TestSupport.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include "classlib/Unique.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace roomtest {

// The colour at (x, y) of the library's BACKIMAGE picture drawn alone in its own size.
COLORREF PictureColour(UINT id, int x, int y);

// A 32-bit surface of a given size, black at first, for a window to paint into.
class PaintSurface {
public:
    PaintSurface(int width, int height);
    ~PaintSurface();
    PaintSurface(const PaintSurface &) = delete;
    PaintSurface &operator=(const PaintSurface &) = delete;
    HDC Dc() const { return dc; }
    COLORREF At(int x, int y) const { return ::GetPixel(dc, x, y); }

private:
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

class RoomEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// A session with the library's texts and a hidden main window; modal boxes are answered by
// the test (and their texts kept) instead of being shown, unless showBoxes is set.
class RoomSession : public IConfDlg {
public:
    RoomSession();
    // Capture devices through these COM calls.
    explicit RoomSession(CBLComCalls &devices);
    ~RoomSession() override;
    void InitLobbyBoard() override {}
    int ShowMessageModal(const std::wstring &text, WORD buttons, WORD timeout, int mode,
                         HWND owner) override {
        modalTexts.push_back(text);
        if (showBoxes)
            return IConfDlg::ShowMessageModal(text, buttons, timeout, mode, owner);
        return modalAnswer;
    }

    // The room's sounds are heard here instead of on the machine's sound device.
    void PlayRoomSound(UINT resourceId) override { sounds.push_back(resourceId); }

    int modalAnswer = 1;
    std::vector<UINT> sounds;
    bool showBoxes = false; // the real box runs its modal loop
    std::vector<std::wstring> modalTexts;
    classlib::UniqueWindow window;
    classlib::CDialog host{0};
};

class RoomFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the room frame (with its board) and the control window and hands them to the session;
    // windows of an earlier room go first.
    void CreateRoom();
    // Takes the control window, then the frame, away from the session before they go, as leaving
    // the room does: nothing reached while they are destroyed finds them through the session.
    void DestroyRoomCtrl();
    void DestroyRoom();
    // Stops the captured log and answers what it wrote.
    std::string LogText();
    // The log as written so far, the log left running (for waiting on a line).
    std::string LogSoFar() const;

    static std::wstring Journal(CBLBoard2 &board);
    static void ClearJournal(CBLBoard2 &board);
    static bool MenuChecked(HMENU menu, UINT id);
    static bool MenuEnabled(HMENU menu, UINT id);
    static std::wstring WindowText(HWND window);
    static bool PumpUntil(const std::function<bool()> &condition, DWORD timeoutMs);

    std::unique_ptr<RoomSession> session;
    std::unique_ptr<CRoomMainViewDlg> frame;
    std::unique_ptr<CRoomCtrlDlg> ctrl;
    std::unique_ptr<testsupport::TempFolder> folder;

private:
    std::unique_ptr<ClientLog> log;
};

} // namespace roomtest
