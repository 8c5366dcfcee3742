// The room's board and bar: the six menus read back from the real window, the clock with an
// injected clock, the bar's keys through its own message loop, the menu commands and the board
// events fired through the stand-in board, and the two file dialogs driven from a second thread.
#include "RoomFixture.h"

#include "board/FileDialogs.h"
#include "room/RoomClock.h"
#include "room/RoomCtrlMenus.h"

#include <atomic>
#include <thread>

using roomtest::RoomFixture;

namespace {

// A file dialog of this process with its file-name field, found within a few seconds.
struct FoundDialog {
    HWND dialog = nullptr;
    HWND name = nullptr;
};

FoundDialog FindFileDialog(DWORD timeoutMs) {
    const ULONGLONG until = ::GetTickCount64() + timeoutMs;
    struct Search {
        FoundDialog found;
    } search;
    while (::GetTickCount64() < until) {
        ::EnumWindows(
            [](HWND w, LPARAM param) -> BOOL {
                DWORD pid = 0;
                ::GetWindowThreadProcessId(w, &pid);
                if (pid != ::GetCurrentProcessId() || !::IsWindowVisible(w))
                    return TRUE;
                // The Explorer-style dialog's file-name combo box (1148) and its edit field; the
                // older edit 1152 where there is no combo.
                // The Explorer-style dialog's file-name combo box (1148) takes the text itself;
                // the older edit 1152 where there is no combo.
                HWND name = ::GetDlgItem(w, 1148);
                if (!name)
                    name = ::GetDlgItem(w, 1152);
                if (!name)
                    return TRUE;
                auto *s = reinterpret_cast<Search *>(param);
                s->found = {w, name};
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found.dialog)
            return search.found;
        ::Sleep(20);
    }
    return {};
}

// Runs `act` on a second thread once the file dialog shows; the thread ends on its own within
// the timeout whether or not a dialog came.
class DialogDriver {
public:
    explicit DialogDriver(std::function<void(const FoundDialog &)> act)
        : thread([this, act] {
              const FoundDialog found = FindFileDialog(5000);
              if (found.dialog) {
                  seen = true;
                  act(found);
              }
          }) {}
    ~DialogDriver() { thread.join(); }
    std::atomic<bool> seen{false};

private:
    std::thread thread;
};

void TypeAndPress(const FoundDialog &d, const std::wstring &text, int button) {
    ::SendMessageTimeoutW(d.name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                          2000, nullptr);
    ::PostMessageW(d.dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

} // namespace

// The open command shows the open dialog; a chosen document goes to the board as kind 3, number 1.
TEST_F(RoomFixture, OpenCommandPutsTheChosenDocumentOnTheBoard) {
    CreateRoom();
    const std::wstring path = folder->File(L"agenda.txt");
    testsupport::WriteFileBytes(path, "agenda");
    ClearJournal(frame->board);
    DialogDriver driver([&](const FoundDialog &d) { TypeAndPress(d, path, IDOK); });
    ::SendMessageW(ctrl->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_RC_OPEN, BN_CLICKED), 0);
    EXPECT_TRUE(driver.seen);
    EXPECT_NE(Journal(frame->board).find(L"1: bstr \"" + path + L"\", i2 3, i2 1\n"), std::wstring::npos)
        << Journal(frame->board);
}
