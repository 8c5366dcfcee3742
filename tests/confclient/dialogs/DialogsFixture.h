// Fixtures of the skinned dialogs' tests: the stand-in language library as resource module
// with its text table, a session whose outside effects are recorded, and a pump that lets this
// thread's windows and timers run while a test waits.
#pragma once

#include "session/IConfDlg.h"

#include "classlib/Unique.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dialogstest {

// Loads Dialex_Eng.dll as the resource module for the whole test program.
class DialogsEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
    static HMODULE Library();
};

// A session with the library's texts and a hidden main window; the services whose work lies
// in other areas record their calls.
class DialogSession : public IConfDlg {
public:
    DialogSession();
    ~DialogSession() override;
    void InitLobbyBoard() override {}

    void RequestJoinConference(WORD room) override { joins.push_back(room); }
    void ReplyRemoteControl(WORD channel, int result) override { replies.push_back({channel, result}); }
    void OnKeyCommand(UINT command) override { keyCommands.push_back(command); }
    // Modal boxes are answered by the test's hook when set (the box is not shown then).
    int ShowMessageModal(const std::wstring &text, WORD buttons, WORD timeout, int mode,
                         HWND owner) override {
        if (modalHook) {
            modalTexts.push_back(text);
            return modalHook();
        }
        return IConfDlg::ShowMessageModal(text, buttons, timeout, mode, owner);
    }

    std::vector<WORD> joins;
    struct Reply {
        WORD channel;
        int result;
    };
    std::vector<Reply> replies;
    std::vector<UINT> keyCommands;
    std::function<int()> modalHook;
    std::vector<std::wstring> modalTexts;
    classlib::UniqueWindow window;
    classlib::CDialog host{0};
};

// Handles this thread's messages until the condition holds or the time runs out.
bool PumpUntil(const std::function<bool()> &condition, DWORD timeoutMs);

// The visible top-level windows of this thread that hold a child of that id.
std::vector<HWND> WindowsWithChild(UINT childId);

// Runs the action once, from inside whatever message loop runs next on this thread (a modal
// loop included), as soon as the condition holds; polled every 10 ms.
void WhenReady(std::function<bool()> condition, std::function<void()> action);

// The window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window);
std::wstring WindowText(HWND window);

} // namespace dialogstest
