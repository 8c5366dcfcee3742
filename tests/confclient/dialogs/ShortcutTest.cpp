// The room windows' dialog base: the shortcut table, the keys the pre-translation takes, the
// refused close command and the auto-hide bars of the presentation mode.
#include "DialogsFixture.h"

#include "shell/InfoDlg2.h"
#include "shell/VLConfDialog.h"
#include "shell/WindowMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dialogstest;

namespace {

// The room as the shortcuts see it; records every action.
class FakeRoom : public CRoomKeyTarget {
public:
    // The three keys the shortcuts can ask about come from plain flags, so a test sets Ctrl, Alt
    // or F4 without touching the real keyboard. A key outside these three reads as up.
    bool IsKeyDown(int key) const override {
        return (key == VK_CONTROL && ctrl) || (key == VK_MENU && alt) || (key == VK_F4 && f4);
    }
    bool HasControlRight() const override { return control; }
    bool HasDrawRight() const override { return draw; }
    bool IsMediaSharer() const override { return sharer; }
    uint32_t MediaShareState() const override { return mediaState; }
    bool IsDocumentOrSeminarRoom() const override { return documentRoom; }
    bool IsTyping() const override { return typing; }
    int BoardMode() const override { return boardMode; }
    // Both out values are written even when there is no agenda window; only the return value says
    // whether a list exists. The page index counts from 0, so with 5 pages the last one is 4.
    bool GetAgendaPages(int &selected, int &count) const override {
        selected = page;
        count = pages;
        return agenda != nullptr;
    }
    bool IsSeeking() const override { return seeking; }
    HWND SidePane() const override { return sidePane; }
    HWND RoomCtrl() const override { return roomCtrl; }
    HWND RoomFrame() const override { return roomFrame; }
    HWND Player() const override { return player; }
    HWND MediaShareView() const override { return mediaView; }
    HWND AgendaList() const override { return agenda; }
    int RoomCtrlHeight() const override { return ctrlHeight; }
    bool IsMediaShareToolBarVisible() const override { return toolBarVisible; }
    int MediaShareToolBarHeight() const override { return 40; }
    bool IsVideoGridFloatingFull() const override { return gridFull; }
    HWND VideoGrid() const override { return grid; }
    HWND VideoGridTopBar() const override { return gridBar; }

    // The key code is logged as a character. For letters the virtual key code equals the capital
    // letter, so Ctrl+D reads "hotkey D" in the expected text.
    void OnRoomHotKey(UINT key) override { Log(L"hotkey " + std::wstring(1, static_cast<wchar_t>(key))); }
    void RearrangeRoom(bool send) override { Log(send ? L"rearrange send" : L"rearrange"); }
    void ToggleRoomPropertyDlg() override { Log(L"property"); }
    void TogglePresentationMode(bool broadcast) override {
        Log(broadcast ? L"present all" : L"present local");
    }
    // This action also moves a real window besides logging. The bar test needs that, because it
    // checks the result with IsWindowVisible. SW_SHOWNA shows the window without activating it, so
    // the focus stays where it was.
    void PlaceRoomCtrl(bool show) override {
        Log(show ? L"ctrl show" : L"ctrl hide");
        ::ShowWindow(roomCtrl, show ? SW_SHOWNA : SW_HIDE);
    }
    void RequestViewMode(int mode, bool) override { Log(L"view " + std::to_wstring(mode)); }
    void OnBoardSaveKey() override { Log(L"save"); }
    void OnMediaCommand(UINT command) override { Log(L"media " + std::to_wstring(command)); }
    // The flag is stored as well as logged, because IsMediaShareToolBarVisible reports it back. A
    // later mouse move then finds the bar in the state the earlier one left it in, which the show,
    // keep and hide sequence of the bar test builds on.
    void ShowMediaShareToolBar(bool show) override {
        toolBarVisible = show;
        Log(show ? L"toolbar show" : L"toolbar hide");
    }
    void StepVolume(bool up) override { Log(up ? L"volume up" : L"volume down"); }
    void SeekStep(bool forward) override { Log(forward ? L"seek forward" : L"seek back"); }

    // Joins the actions in call order with "; ", so one string comparison checks which actions
    // ran, how often and in what order. A save followed by a view request would read "save; view
    // 1". An empty string means that nothing was done, and a test has to clear it before the next
    // step.
    void Log(const std::wstring &action) {
        if (!actions.empty())
            actions += L"; ";
        actions += action;
    }

    bool ctrl = false, alt = false, f4 = false;
    bool control = false, draw = false, sharer = false, documentRoom = false, typing = false;
    bool seeking = false, toolBarVisible = false, gridFull = false;
    uint32_t mediaState = 0;
    int boardMode = 1, page = 0, pages = 0, ctrlHeight = 60;
    HWND sidePane = nullptr, roomCtrl = nullptr, roomFrame = nullptr, player = nullptr, mediaView = nullptr;
    HWND agenda = nullptr, grid = nullptr, gridBar = nullptr;
    std::wstring actions;
};

// A top-level window that records WM_FOLDERTREE_SELECT and WM_COMMAND.
class Recorder {
public:
    Recorder(DWORD style = WS_POPUP, int x = 0, int y = 0, int cx = 50, int cy = 50) {
        // A static local runs the registration once per process, however many recorders are made.
        // Registering the same class name again in the module would fail.
        static const ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &Proc;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"DialogsRecorder";
            return ::RegisterClassW(&wc);
        }();
        (void)atom;
        // The object pointer is put into the window's user data only after creation. Messages that
        // arrive during CreateWindowExW therefore meet a null pointer in Proc, which passes them
        // on unrecorded.
        hwnd.Reset(::CreateWindowExW(0, L"DialogsRecorder", L"", style, x, y, cx, cy, nullptr, nullptr,
                                     ::GetModuleHandleW(nullptr), this));
        ::SetWindowLongPtrW(hwnd.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    HWND Hwnd() const { return hwnd.Get(); }
    std::vector<std::pair<UINT, WPARAM>> got;

private:
    // Recording does not swallow the message: it still goes to DefWindowProcW. Sent messages are
    // recorded at once, posted ones only when the thread's queue is pumped, so a check on got
    // usually needs Pump first.
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        auto *self = reinterpret_cast<Recorder *>(::GetWindowLongPtrW(h, GWLP_USERDATA));
        if (self && (m == WM_FOLDERTREE_SELECT || m == WM_COMMAND))
            self->got.push_back({m, w});
        return ::DefWindowProcW(h, m, w, l);
    }
    classlib::UniqueWindow hwnd;
};

// Handles what is already in this thread's queue, for all its windows, and returns as soon as the
// queue is empty. It does not wait for messages that come later.
void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// The agenda list's page requests that arrived.
std::vector<WPARAM> Pages(Recorder &agenda) {
    // Page requests that were posted are still in the queue at this point; without the pump they
    // would be missed here and turn up in the next call.
    Pump();
    std::vector<WPARAM> pages;
    for (const auto &m : agenda.got)
        if (m.first == WM_FOLDERTREE_SELECT)
            pages.push_back(m.second);
    // The whole record goes, WM_COMMAND entries included, so each call reports only what arrived
    // since the last one. Some callers use it just for this emptying.
    agenda.got.clear();
    return pages;
}

// Connects one dialog to a recording room. The agenda and the room control window are real
// windows, so requests sent or posted to them can be observed, while direct calls end up in
// room.actions. Tests set the conditions in session and room, then feed keys or messages to the
// dialog and compare both records.
class ShortcutFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CVLConfDialog::SetRoomKeyTarget(&room);
        room.agenda = agenda.Hwnd();
        room.roomCtrl = ctrl.Hwnd();
    }
    // The key target is a static pointer shared by the dialogs. TearDown runs before the fixture's
    // members are destroyed, so clearing it here keeps a later dialog from reaching a room that no
    // longer exists.
    void TearDown() override { CVLConfDialog::SetRoomKeyTarget(nullptr); }

    DialogSession session;
    FakeRoom room;
    Recorder agenda;
    Recorder ctrl;
    // Constructed without a window. The key table test calls OnShortcutKey directly and needs
    // none; tests that check messages or window state call Create first.
    CVLConfDialog dialog{CInfoDlg2::kTemplate, nullptr};
};

// One row is a full set of inputs followed by the expected outcome. In result, 1 means the key is
// taken, 3 that it goes on to the dialog, and 0 that it passes on, as with Esc in an edit box. The
// actions and pages fields then tell a key that was taken and did something from one that was
// taken silently.
struct KeyCase {
    const char *name;
    UINT key;
    bool ctrl;
    uint32_t viewMode;
    // Only the last decimal digit of the low byte counts: 14 % 10 = 4, so the F8 row with level 14
    // is an observer just like the rows with level 4.
    uint16_t userLevel; // low byte % 10 = 4: observer
    bool control, draw, typing, fullScreen, player, sharer;
    uint32_t mediaState;
    int result;
    const wchar_t *actions;
    std::vector<WPARAM> pages;
};

} // namespace

TEST_F(ShortcutFixture, KeyTableGivesResultsAndActionsInOrder) {
    // Page 2 of 5, counted from 0, leaves room in both directions, so each paging key has its own
    // result: Right and Space ask for 3, PageUp for 1, Home for 0 and End for 5 - 1 = 4.
    room.page = 2;
    room.pages = 5;
    room.sidePane = ctrl.Hwnd();
    // key, ctrl, view, level, control, draw, typing, full, player, sharer, media state
    const KeyCase cases[] = {
        // Keys of every mode come first, observers and players included.
        {"F6 rearranges, sending options with the control right",
         VK_F6,
         false,
         1,
         4,
         true,
         false,
         false,
         false,
         false,
         false,
         0,
         1,
         L"rearrange send",
         {}},
        {"F12 needs the control right",
         VK_F12,
         false,
         1,
         0,
         false,
         true,
         false,
         false,
         false,
         false,
         0,
         1,
         L"",
         {}},
        {"F12 opens the room properties",
         VK_F12,
         false,
         1,
         0,
         true,
         false,
         false,
         false,
         false,
         false,
         0,
         1,
         L"property",
         {}},
        {"F12 not in player mode",
         VK_F12,
         false,
         1,
         0,
         true,
         false,
         false,
         false,
         true,
         false,
         0,
         1,
         L"",
         {}},
        {"Ctrl+D goes on: an observer's key is then taken",
         'D',
         true,
         1,
         4,
         false,
         false,
         false,
         false,
         false,
         false,
         0,
         1,
         L"hotkey D",
         {}},
        {"Ctrl+S goes on to the dialog",
         'S',
         true,
         0,
         0,
         false,
         false,
         false,
         false,
         false,
         false,
         0,
         3,
         L"hotkey S",
         {}},
        // Player mode before the observer test.
        {"player: Esc taken", VK_ESCAPE, false, 1, 4, false, false, false, false, true, false, 0, 1, L"", {}},
        {"player: Left steps back",
         VK_LEFT,
         false,
         1,
         0,
         false,
         false,
         false,
         false,
         true,
         false,
         0,
         1,
         L"seek back",
         {}},
        {"player: other keys to the dialog",
         'X',
         false,
         1,
         4,
         false,
         false,
         false,
         false,
         true,
         false,
         0,
         3,
         L"",
         {}},
        // Observers: everything taken, nothing done.
        {"observer F8", VK_F8, false, 0, 14, true, true, false, false, false, false, 0, 1, L"", {}},
        {"observer Right", VK_RIGHT, false, 1, 4, true, true, false, false, false, false, 0, 1, L"", {}},
        {"observer Ctrl+E", 'E', true, 1, 4, true, true, false, false, false, false, 0, 1, L"", {}},
        // Board paging.
        {"Right turns the page",
         VK_RIGHT,
         false,
         1,
         0,
         false,
         true,
         false,
         false,
         false,
         false,
         0,
         1,
         L"",
         {3}},
        {"PageUp turns back", VK_PRIOR, false, 1, 0, true, false, false, false, false, false, 0, 1, L"", {1}},
        {"Right without a right",
         VK_RIGHT,
         false,
         1,
         0,
         false,
         false,
         false,
         false,
         false,
         false,
         0,
         1,
         L"",
         {}},
        {"Right while typing", VK_RIGHT, false, 1, 0, true, false, true, false, false, false, 0, 1, L"", {}},
        {"Enter while typing reaches the box",
         VK_RETURN,
         false,
         1,
         0,
         true,
         false,
         true,
         false,
         false,
         false,
         0,
         3,
         L"",
         {}},
        {"Space turns the page",
         VK_SPACE,
         false,
         1,
         0,
         true,
         false,
         false,
         false,
         false,
         false,
         0,
         1,
         L"",
         {3}},
        {"Home goes to page 0 and the dialog",
         VK_HOME,
         false,
         1,
         0,
         true,
         false,
         false,
         false,
         false,
         false,
         0,
         3,
         L"",
         {0}},
        {"End goes to the last page and the dialog",
         VK_END,
         false,
         1,
         0,
         false,
         true,
         false,
         false,
         false,
         false,
         0,
         3,
         L"",
         {4}},
        {"Home without a right is taken",
         VK_HOME,
         false,
         1,
         0,
         false,
         false,
         false,
         false,
         false,
         false,
         0,
         1,
         L"",
         {}},
        // Media share.
        {"Space by the sharer while playing pauses",
         VK_SPACE,
         false,
         2,
         0,
         false,
         false,
         false,
         false,
         false,
         true,
         8,
         1,
         L"media 20015",
         {}},
        {"Space by the sharer while paused plays",
         VK_SPACE,
         false,
         2,
         0,
         false,
         false,
         false,
         false,
         false,
         true,
         4 | 1,
         1,
         L"media 20014",
         {}},
        {"Space by another does nothing",
         VK_SPACE,
         false,
         2,
         0,
         true,
         true,
         false,
         false,
         false,
         false,
         8,
         1,
         L"",
         {}},
        {"Left by the sharer: previous",
         VK_LEFT,
         false,
         2,
         0,
         false,
         false,
         false,
         false,
         false,
         true,
         0,
         1,
         L"media 20017",
         {}},
        {"Down by the sharer: volume down",
         VK_DOWN,
         false,
         2,
         0,
         false,
         false,
         false,
         false,
         false,
         true,
         0,
         1,
         L"volume down",
         {}},
        // Esc.
        {"Esc in an edit box passes on",
         VK_ESCAPE,
         false,
         0,
         0,
         true,
         false,
         true,
         true,
         false,
         false,
         0,
         0,
         L"",
         {}},
        {"Esc outside presentation mode does nothing",
         VK_ESCAPE,
         false,
         0,
         0,
         true,
         false,
         false,
         false,
         false,
         false,
         0,
         1,
         L"",
         {}},
        {"Esc leaves presentation mode for all with the draw right",
         VK_ESCAPE,
         false,
         0,
         0,
         false,
         true,
         false,
         true,
         false,
         false,
         0,
         1,
         L"present all",
         {}},
        {"Esc leaves presentation mode locally",
         VK_ESCAPE,
         false,
         0,
         0,
         false,
         false,
         false,
         true,
         false,
         false,
         0,
         1,
         L"present local",
         {}},
        {"F5 locally without the control right",
         VK_F5,
         false,
         0,
         0,
         false,
         true,
         false,
         false,
         false,
         false,
         0,
         1,
         L"present local",
         {}},
        // Views.
        {"F8 asks for the board",
         VK_F8,
         false,
         0,
         0,
         false,
         true,
         false,
         false,
         false,
         false,
         0,
         3,
         L"view 1",
         {}},
        {"F8 in board view", VK_F8, false, 1, 0, false, true, false, false, false, false, 0, 3, L"", {}},
        {"F9 needs the control right",
         VK_F9,
         false,
         0,
         0,
         false,
         true,
         false,
         false,
         false,
         false,
         0,
         1,
         L"",
         {}},
        {"F9 asks for media share",
         VK_F9,
         false,
         0,
         0,
         true,
         false,
         false,
         false,
         false,
         false,
         0,
         3,
         L"view 2",
         {}},
        {"F10 without the question pane",
         VK_F10,
         false,
         0,
         0,
         true,
         false,
         false,
         false,
         false,
         false,
         0,
         1,
         L"",
         {}},
        {"Ctrl+E is taken", 'E', true, 0, 0, false, false, false, false, false, false, 0, 1, L"hotkey E", {}},
        {"E alone goes to the dialog",
         'E',
         false,
         0,
         0,
         false,
         false,
         false,
         false,
         false,
         false,
         0,
         3,
         L"",
         {}},
        {"Ctrl+O goes to the dialog",
         'O',
         true,
         0,
         0,
         false,
         false,
         false,
         false,
         false,
         false,
         0,
         3,
         L"hotkey O",
         {}},
        {"Ctrl+V saves the board",
         'V',
         true,
         1,
         0,
         true,
         false,
         false,
         false,
         false,
         false,
         0,
         3,
         L"save",
         {}},
        {"Ctrl+V without a right is taken",
         'V',
         true,
         1,
         0,
         false,
         false,
         false,
         false,
         false,
         false,
         0,
         1,
         L"",
         {}},
    };
    // The rows share one dialog and one room, so each input that varies is set again for every
    // row. What the rows do not name keeps its default: board mode 1, no document room, no seek
    // running. A new input in KeyCase must be assigned here too, or it would have no effect.
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        room.actions.clear();
        room.ctrl = c.ctrl;
        room.control = c.control;
        room.draw = c.draw;
        room.typing = c.typing;
        room.sharer = c.sharer;
        // With the sharer flag set, state 8 makes Space send the pause command 20015, and 4 | 1 =
        // 5 makes it send play, 20014. Without the sharer flag the same key at state 8 is taken
        // and sends nothing.
        room.mediaState = c.mediaState;
        // The player flag of a row sets two things that belong together: the player window the
        // room reports here and the session's player mode below. The window is borrowed from the
        // room control recorder, as only a valid handle is needed.
        room.player = c.player ? ctrl.Hwnd() : nullptr;
        session.viewMode = c.viewMode;
        session.localUser.userLevel = c.userLevel;
        session.fullScreen = c.fullScreen;
        session.playerMode = c.player;
        EXPECT_EQ(dialog.OnShortcutKey(c.key), c.result);
        EXPECT_EQ(room.actions, c.actions);
        // Besides comparing the pages this empties the agenda's record, so a request made by one
        // row cannot be counted for the next.
        EXPECT_EQ(Pages(agenda), c.pages);
    }
}

TEST_F(ShortcutFixture, PagingStopsAtTheEndsAndF7RespectsRoomAndOption) {
    room.control = true;
    session.viewMode = 1;
    // With 5 pages, index 4 is the last. Right is still taken, result 1, but no request goes out;
    // at index 0 Left behaves the same way.
    room.page = 4;
    room.pages = 5;
    EXPECT_EQ(dialog.OnShortcutKey(VK_RIGHT), 1);
    EXPECT_TRUE(Pages(agenda).empty()); // the last page
    room.page = 0;
    EXPECT_EQ(dialog.OnShortcutKey(VK_LEFT), 1);
    EXPECT_TRUE(Pages(agenda).empty()); // the first page
    room.boardMode = 2;                 // a web page on the board
    // Page 0 of 5 leaves room to go forward, so the empty list is not the stop at the ends again:
    // the board mode makes the key go on to the dialog with 3.
    EXPECT_EQ(dialog.OnShortcutKey(VK_RETURN), 3);
    EXPECT_TRUE(Pages(agenda).empty());

    // F7: a document room keeps its view and the key goes on to the dialog.
    room.documentRoom = true;
    EXPECT_EQ(dialog.OnShortcutKey(VK_F7), 3);
    EXPECT_EQ(room.actions, L"");
    room.documentRoom = false;
    // The fake only records the request and session.viewMode stays 1. The next F7 therefore starts
    // from the same view, and its silence can only come from the option set before it.
    EXPECT_EQ(dialog.OnShortcutKey(VK_F7), 3);
    EXPECT_EQ(room.actions, L"view 0");
    room.actions.clear();
    session.confOption.SetU32(0, 0x1000); // the option that blocks F7
    EXPECT_EQ(dialog.OnShortcutKey(VK_F7), 1);
    EXPECT_EQ(room.actions, L"");

    // F11 opens the settings through the room control window; not in player mode.
    EXPECT_EQ(dialog.OnShortcutKey(VK_F11), 1);
    Pump();
    // The settings command travels as a WM_COMMAND message to the room control window, not as a
    // call on the room, so it is looked for in that window's record. The whole wParam is compared,
    // high word included.
    ASSERT_EQ(ctrl.got.size(), 1u);
    EXPECT_EQ(ctrl.got[0].second, CVLConfDialog::kCmdSettings);
    session.playerMode = 1;
    EXPECT_EQ(dialog.OnShortcutKey(VK_F11), 1);
    // Without a running seek, Left in player mode logs "seek back", as the key table shows. Here
    // the key is still taken but the step is dropped.
    room.seeking = true;
    room.player = ctrl.Hwnd();
    EXPECT_EQ(dialog.OnShortcutKey(VK_LEFT), 1);
    EXPECT_EQ(room.actions, L""); // no step while a seek runs
    EXPECT_EQ(ctrl.got.size(), 1u);
}

TEST_F(ShortcutFixture, PreTranslationTakesKeysAndTheWindowRefusesToClose) {
    ASSERT_TRUE(dialog.Create());
    // The handle is kept apart from the dialog object, so the check after the close command can
    // still ask about this very window even if the object had let go of it.
    const HWND hwnd = dialog.m_hWnd;
    // Keys of a window outside the dialog: what the shortcuts leave is not the dialog's then.
    Recorder outside;
    // Builds the message by hand and gives it straight to PreTranslateMessage, so no queue and no
    // real focus are involved. TRUE means the dialog took the message and it would not be
    // dispatched.
    auto pre = [&](UINT message, WPARAM key) {
        MSG msg{outside.Hwnd(), message, key, 0, 0, {}};
        return dialog.PreTranslateMessage(&msg);
    };
    session.viewMode = 0;
    EXPECT_TRUE(pre(WM_SYSKEYUP, VK_MENU));
    EXPECT_TRUE(pre(WM_SYSKEYUP, VK_TAB));
    EXPECT_TRUE(pre(WM_SYSKEYDOWN, VK_MENU));
    room.f4 = true;
    // The same message was taken two steps earlier; only the F4 flag differs. If this one were
    // taken as well, Alt+F4 could not reach the system command tested at the end.
    EXPECT_FALSE(pre(WM_SYSKEYDOWN, VK_MENU)); // Alt+F4 goes on to the close command
    room.f4 = false;
    EXPECT_FALSE(pre(WM_KEYDOWN, 'X'));
    EXPECT_TRUE(pre(WM_KEYDOWN, VK_CANCEL));

    // Alt+V: in presentation mode the room control window shows first, then gets its menu.
    session.fullScreen = 1;
    room.alt = true;
    EXPECT_TRUE(pre(WM_SYSKEYDOWN, 'V'));
    // The room control window is shown by a direct call, so it is logged at once. The menu command
    // goes to that window as a message and is seen only after the pump below.
    EXPECT_EQ(room.actions, L"ctrl show");
    Pump();
    ASSERT_FALSE(ctrl.got.empty());
    EXPECT_EQ(ctrl.got.back().second, CVLConfDialog::kCmdViewMenu);

    // Alt+F4 and the close box: the window stays.
    ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    // A close that is carried out through a posted message takes effect only when the queue is
    // drained, so the window is tested after the pump, not right after the send.
    Pump();
    EXPECT_TRUE(::IsWindow(hwnd));
    dialog.DestroyWindow();
}

TEST_F(ShortcutFixture, BarsAppearAtTheEdgesAndHideWhenThePointerLeaves) {
    const int screenW = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenH = ::GetSystemMetrics(SM_CYSCREEN);
    // The frame covers the whole primary screen, so positions in the frame and on the screen are
    // the same numbers and the moves below can use screen coordinates directly.
    Recorder frame(WS_POPUP | WS_VISIBLE, 0, 0, screenW, screenH);
    // Starts 200 wide with its top at 100. The strip expected later is 5 wide with its top at 0,
    // so the check can pass only if the dialog really moved and resized the pane.
    Recorder pane(WS_POPUP, 0, 100, 200, 300);
    Recorder media(WS_POPUP);
    ::ShowWindow(ctrl.Hwnd(), SW_HIDE);
    room.roomFrame = frame.Hwnd();
    room.sidePane = pane.Hwnd();
    room.mediaView = media.Hwnd();
    session.fullScreen = 1;
    session.viewMode = 2;
    ASSERT_TRUE(dialog.Create());
    Recorder outside;
    // The position is passed in the message's pt field, in screen coordinates, while lParam stays
    // 0. The real mouse pointer does not have to move.
    auto move = [&](int x, int y) {
        // The pointer over another window: the bars follow it, the move itself is not taken.
        MSG msg{outside.Hwnd(), WM_MOUSEMOVE, 0, 0, 0, {x, y}};
        EXPECT_FALSE(dialog.PreTranslateMessage(&msg));
    };

    // The top bar: the top 3 pixels strictly inside the frame show it, below its height hides it.
    move(0, 1);
    EXPECT_FALSE(::IsWindowVisible(ctrl.Hwnd())); // x 0 is the frame's edge, not inside
    move(300, 2);
    EXPECT_TRUE(::IsWindowVisible(ctrl.Hwnd()));
    move(300, 50);
    EXPECT_TRUE(::IsWindowVisible(ctrl.Hwnd())); // still within the bar's height of 60
    // The limit is the 60 that RoomCtrlHeight reports, not the window's own height, which is 50
    // for this recorder: y 50 keeps the bar and y 61 hides it.
    move(300, 61);
    EXPECT_FALSE(::IsWindowVisible(ctrl.Hwnd()));

    // The side pane: at x 0 it becomes a 5-pixel strip at the screen edge; the leave notice
    // hides it again.
    move(0, 400);
    // x 0 counts for the side pane although it is not enough for the top bar. The check is an
    // ASSERT because the rectangle read next says nothing if the pane was not shown.
    ASSERT_TRUE(::IsWindowVisible(pane.Hwnd()));
    RECT strip{};
    ::GetWindowRect(pane.Hwnd(), &strip);
    EXPECT_EQ(strip.left, 0);
    EXPECT_EQ(strip.top, 0);
    EXPECT_EQ(strip.right - strip.left, 5);
    // WM_MOUSELEAVE is addressed to the dialog itself and carries no position. Reusing the same
    // message further down shows that only sidePaneShown decides whether the pane is hidden.
    MSG leave{dialog.m_hWnd, WM_MOUSELEAVE, 0, 0, 0, {}};
    dialog.PreTranslateMessage(&leave);
    EXPECT_FALSE(::IsWindowVisible(pane.Hwnd()));
    session.sidePaneShown = 1; // docked: it never auto-hides
    ::ShowWindow(pane.Hwnd(), SW_SHOWNA);
    dialog.PreTranslateMessage(&leave);
    EXPECT_TRUE(::IsWindowVisible(pane.Hwnd()));
    ::ShowWindow(pane.Hwnd(), SW_HIDE);
    // Undone because the last part expects the pane to be hidden and free to react; the pane was
    // also hidden by hand just before.
    session.sidePaneShown = 0;

    // The media-share tool bar at the bottom edge.
    room.actions.clear();
    // Three distances from the bottom edge: 5 shows the bar, 30 lies within its 40 pixels and
    // changes nothing, 41 is outside and hides it. The middle step works because the fake
    // remembers that the bar is visible.
    move(300, screenH - 5);
    EXPECT_EQ(room.actions, L"toolbar show");
    room.actions.clear();
    move(300, screenH - 30);
    EXPECT_EQ(room.actions, L""); // within the bar's 40 pixels
    move(300, screenH - 41);
    EXPECT_EQ(room.actions, L"toolbar hide");

    // Outside presentation mode nothing moves.
    session.fullScreen = 0;
    // The same kind of positions showed the top bar and the side pane before. Both are hidden at
    // this point, so a bar that still reacted would be seen as visible.
    move(300, 1);
    move(0, 400);
    EXPECT_FALSE(::IsWindowVisible(ctrl.Hwnd()));
    EXPECT_FALSE(::IsWindowVisible(pane.Hwnd()));

    // A floating full-screen video grid: its top bar shows at y 0 and hides below 27, in any mode.
    Recorder grid(WS_POPUP | WS_VISIBLE, 100, 0, 400, 300);
    Recorder bar(WS_POPUP, 100, 0, 400, 27);
    room.grid = grid.Hwnd();
    room.gridBar = bar.Hwnd();
    room.gridFull = true;
    move(100, 0);
    EXPECT_FALSE(::IsWindowVisible(bar.Hwnd())); // the grid's own edge is not inside
    move(200, 0);
    EXPECT_TRUE(::IsWindowVisible(bar.Hwnd()));
    move(200, 27);
    EXPECT_TRUE(::IsWindowVisible(bar.Hwnd()));
    move(200, 28);
    EXPECT_FALSE(::IsWindowVisible(bar.Hwnd()));
    dialog.DestroyWindow();
}

namespace {
constexpr UINT kLoopEnd = WM_APP + 21;

// Runs the program's own loop (a modal dialog's) until every key queued before it, and the
// characters those keys made, has been handled.
class LoopRunner : public classlib::CDialog {
public:
    LoopRunner() : CDialog(CInfoDlg2::kTemplate) {}
    // The marker is posted when the modal dialog starts, so it lines up behind the keys queued
    // before DoModal, and the loop handles those keys first.
    BOOL OnInitDialog() override {
        ::PostMessageW(m_hWnd, kLoopEnd, 0, 0);
        return TRUE;
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override {
        if (message == kLoopEnd) {
            // wParam counts the rounds 0, 1 and 2, and the third marker ends the loop. One marker
            // would not be enough: a WM_CHAR made from a key can land behind marker 0, but it is
            // then ahead of the marker posted after it.
            if (wParam < 2)
                ::PostMessageW(m_hWnd, kLoopEnd, wParam + 1, 0);
            else
                EndDialog(1);
            result = 0;
            return true;
        }
        return CDialog::OnMessage(message, wParam, lParam, result);
    }
};

void QueueKey(HWND window, WPARAM key) {
    // The key message carries a repeat count of 1 in the low word and the scan code from bit 16
    // up; a scan code of 0x1E gives 0x1E0001. Only the key-down is posted, which is what
    // TranslateMessage makes characters from.
    const UINT scan = ::MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    ::PostMessageW(window, WM_KEYDOWN, key, 1 | static_cast<LPARAM>(scan) << 16);
}
} // namespace

TEST_F(ShortcutFixture, RoomKeysRunThroughTheProgramsLoopAndTypingIsLeftAlone) {
    // A room-like window with an input box (the zoom input's template).
    CVLConfDialog roomWindow{499, nullptr};
    ASSERT_TRUE(roomWindow.Create());
    const HWND input = ::GetDlgItem(roomWindow.m_hWnd, 1502);
    ASSERT_NE(input, nullptr);
    room.draw = true;
    room.pages = 5;
    room.page = 2;
    // 1 % 10 is not 4, so the user is no observer. For an observer the keys would be taken without
    // doing anything, and no case below could show an action.
    session.localUser.userLevel = 1;

    struct Case {
        const char *name;
        uint32_t viewMode;
        bool typing;
        std::vector<WPARAM> keys;
        const wchar_t *actions;
        std::vector<WPARAM> pages;
        const wchar_t *typed;
    };
    // The letters are virtual key codes, which are capitals. Without Shift they become small
    // letters, so 'A', Space, 'B' are expected in the box as "a b".
    const Case cases[] = {
        {"F5 toggles the presentation", 0, false, {VK_F5}, L"present local", {}, L""},
        {"F8 asks for the board", 0, false, {VK_F8}, L"view 1", {}, L""},
        {"Right turns the board page", 1, false, {VK_RIGHT}, L"", {3}, L""},
        {"Space turns the page when not typing", 1, false, {VK_SPACE}, L"", {3}, L""},
        {"Space and letters reach the box while typing", 1, true, {'A', VK_SPACE, 'B'}, L"", {}, L"a b"},
        {"Enter while typing turns no page", 1, true, {VK_RETURN}, L"", {}, L""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        session.viewMode = c.viewMode;
        room.typing = c.typing;
        room.actions.clear();
        ::SetWindowTextW(input, L"");
        // Called for its side effects: it drains leftover messages and empties the agenda's record
        // before the new keys are queued. Run after QueueKey, it would dispatch the keys itself
        // and bypass the loop under test.
        Pages(agenda);
        for (const WPARAM key : c.keys)
            QueueKey(input, key);
        LoopRunner loop;
        ASSERT_EQ(loop.DoModal(), 1);
        EXPECT_EQ(room.actions, c.actions);
        EXPECT_EQ(Pages(agenda), c.pages);
        wchar_t text[32] = {};
        ::GetWindowTextW(input, text, 32);
        EXPECT_STREQ(text, c.typed);
        // Mostly of interest for Enter, which in an ordinary dialog presses the default button and
        // could close the window.
        EXPECT_TRUE(::IsWindow(roomWindow.m_hWnd));
    }
    roomWindow.DestroyWindow();
}
