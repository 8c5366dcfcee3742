// The skinned message box: button layouts and answers, timeouts that end the box modal and
// modeless, a modeless box that hands its answer on, the remote-control question, the countdown text, and a
// box without its skin.
#include "DialogsFixture.h"

#include "TestSupport.h"

#include "shell/InfoDlg2.h"

#include "classlib/WinApp.h"

#include <gtest/gtest.h>

using namespace dialogstest;

namespace {

// The arrays share one index: 0 is OK, 1 is Cancel and 2 is the third button.
struct Seen {
    HWND box = nullptr;
    bool visible[3] = {};
    int x[3] = {};
    int y[3] = {};
    std::wstring text;
    RECT rect{};
};

// The one message box of this thread, or null.
HWND FindBox() {
    const auto boxes = WindowsWithChild(CInfoDlg2::kMessageText);
    // With several boxes open this is merely the first one enumerated, so a test that opens two
    // has to tell them apart itself.
    return boxes.empty() ? nullptr : boxes.front();
}

// Copies everything out while the box exists, because a modal box is gone by the time its caller
// can check anything. Positions are taken for hidden buttons too.
Seen Inspect(HWND box) {
    Seen seen;
    seen.box = box;
    const UINT ids[3] = {IDOK, IDCANCEL, CInfoDlg2::kThirdButton};
    for (int i = 0; i < 3; ++i) {
        const HWND button = ::GetDlgItem(box, static_cast<int>(ids[i]));
        seen.visible[i] = ::IsWindowVisible(button) != FALSE;
        const RECT r = RectInParent(button);
        seen.x[i] = r.left;
        seen.y[i] = r.top;
    }
    // The wrapped text as shown, without the space the wrapping leaves at a line's end.
    seen.text = WindowText(::GetDlgItem(box, CInfoDlg2::kMessageText));
    while (!seen.text.empty() && seen.text.back() == L' ')
        seen.text.pop_back();
    ::GetWindowRect(box, &seen.rect);
    return seen;
}

// The click is posted, not sent, so this returns before the box has handled it. The caller must
// let messages run before it looks for the effect.
void Click(HWND box, UINT id) {
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(box, static_cast<int>(id))));
}

DWORD g_fakeNow = 0;
// Stands in for the tick count, so the countdown test can move time without waiting.
DWORD FakeTicks() {
    return g_fakeNow;
}

} // namespace

// ShowMessageModal blocks until the box ends, so the inspection and the press are queued with
// WhenReady beforehand and run inside the modal loop.
TEST(InfoBox, ModalLayoutsAndAnswers) {
    DialogSession session;
    struct Case {
        const char *name;
        WORD buttons;
        bool visible[3];
        int x[3];   // 0: not checked
        UINT press; // a button, or a key posted to the box
        bool isKey;
        int answer;
    };
    const Case cases[] = {
        {"one button, OK", 1, {true, false, false}, {109, 0, 0}, IDOK, false, 1},
        {"two buttons, Cancel", 2, {true, true, false}, {63, 155, 0}, IDCANCEL, false, 2},
        {"three buttons, the third",
         3,
         {true, true, true},
         {30, 110, 190},
         CInfoDlg2::kThirdButton,
         false,
         3},
        {"Esc on two buttons is Cancel", 2, {true, true, false}, {63, 155, 0}, VK_ESCAPE, true, 2},
        {"Esc on three buttons is the third", 3, {true, true, true}, {30, 110, 190}, VK_ESCAPE, true, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        WhenReady([] { return FindBox() != nullptr; },
                  [&] {
                      seen = Inspect(FindBox());
                      // Enter never presses a button: the box is still there for the real press.
                      ::PostMessageW(seen.box, WM_KEYDOWN, VK_RETURN, 0);
                      // Posted messages are fetched ahead of timer messages, so the Enter key has
                      // been handled by the time this second action sends the real press. If Enter
                      // had closed the box, the answer or the recorded state would differ.
                      WhenReady([] { return true; },
                                [&] {
                                    if (c.isKey)
                                        ::PostMessageW(seen.box, WM_KEYDOWN, c.press, 0);
                                    else
                                        Click(seen.box, c.press);
                                });
                  });
        // The qualified call goes past DialogSession's override, which could answer from modalHook
        // without showing a box.
        const int answer = session.IConfDlg::ShowMessageModal(L"Leave the conference?", c.buttons, 0, 0);
        EXPECT_EQ(answer, c.answer);
        // Stays null if the queued action did not run, in which case the checks below would
        // compare empty data.
        ASSERT_NE(seen.box, nullptr);
        EXPECT_FALSE(::IsWindow(seen.box));
        EXPECT_EQ(seen.text, L"Leave the conference?");
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(seen.visible[i], c.visible[i]) << "button " << i;
            if (c.visible[i]) {
                EXPECT_EQ(seen.x[i], c.x[i]) << "button " << i;
                EXPECT_EQ(seen.y[i], CInfoDlg2::kButtonY) << "button " << i;
            }
        }
        // The box takes the body picture's width and the body and title heights (290, 165 + 30).
        EXPECT_EQ(seen.rect.right - seen.rect.left, 290);
        EXPECT_EQ(seen.rect.bottom - seen.rect.top, 195);
    }
}

TEST(InfoBox, TimeoutsEndModalAndModelessBoxes) {
    DialogSession session;
    // A modal box with a timeout answers OK by itself.
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(session.IConfDlg::ShowMessageModal(L"Reconnected", 1, 1, 0), 1);
    // Slightly under the one-second timeout, since GetTickCount advances in coarse steps. The
    // unsigned difference stays right when the counter wraps.
    EXPECT_GE(::GetTickCount() - start, 900u);

    // A modeless box with a timeout closes itself; one without stays until pressed.
    session.IConfDlg::ShowMessageModeless(1, L"Closes by itself", 1, session.window.Get(), 1, 0xFFFF);
    const HWND timed = FindBox();
    ASSERT_NE(timed, nullptr);
    EXPECT_EQ(::GetWindow(timed, GW_OWNER), session.window.Get());
    session.IConfDlg::ShowMessageModeless(1, L"Stays", 1, session.window.Get(), 0, 0xFFFF);
    HWND lasting = nullptr;
    // Two boxes are open now, so the lasting one is found by ruling out the timed one.
    for (HWND box : WindowsWithChild(CInfoDlg2::kMessageText))
        if (box != timed)
            lasting = box;
    ASSERT_NE(lasting, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(timed); }, 5000));
    EXPECT_TRUE(::IsWindow(lasting));
    Click(lasting, IDOK);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(lasting); }, 2000));
}

// The box is modeless, so the call returns its window at once and the answer arrives later through
// the callback. Closing the box counts as Cancel, while losing the owner gives no answer.
TEST(InfoBox, AnAskingBoxReturnsAtOnceAndHandsItsAnswerOnOnceItIsGone) {
    DialogSession session;
    struct Case {
        const char *name;
        // WM_CLOSE is 16 and so cannot be mistaken for IDOK (1) or IDCANCEL (2) in this shared
        // field.
        UINT press; // a button; 0: the owner goes first
        int answer; // 0: none
    } cases[] = {
        {"OK", IDOK, 1},
        {"Cancel", IDCANCEL, 2},
        {"closed", WM_CLOSE, 2},
        {"destroyed with its owner", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh owner for each case, because the last case destroys it. Windows destroys an
        // owned window along with its owner.
        classlib::UniqueWindow owner(::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10,
                                                       nullptr, nullptr, ::GetModuleHandleW(nullptr),
                                                       nullptr));
        std::vector<int> answers;
        bool boxGoneFirst = false;
        HWND box = session.IConfDlg::ShowMessageAsking(2, L"Log in here?", 2, owner.Get(), [&](int answer) {
            answers.push_back(answer);
            // Looked up inside the callback, to prove that the box had already gone when the
            // answer was handed on.
            boxGoneFirst = FindBox() == nullptr;
        });
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box, FindBox());
        EXPECT_TRUE(answers.empty());
        if (c.press == WM_CLOSE)
            ::PostMessageW(box, WM_CLOSE, 0, 0);
        else if (c.press)
            Click(box, c.press);
        else
            owner.Reset();
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, 2000));
        // The condition never holds, so this pumps for the full 20 ms. A late or repeated answer
        // would land in the vector and fail the comparison below.
        PumpUntil([] { return false; }, 20);
        if (c.answer) {
            EXPECT_EQ(answers, std::vector<int>{c.answer});
            EXPECT_TRUE(boxGoneFirst);
        } else {
            EXPECT_TRUE(answers.empty());
        }
    }
}

// The local user has index 7. Accepting replies 0 and makes 7 the controller; declining or timing
// out replies 1. Pressing OK still replies 2 when the local user is the sharer and 3 when a
// controller is already set, and the controller then stays as it was.
TEST(InfoBox, RemoteControlQuestionAnswersTheRequester) {
    DialogSession session;
    session.localUser.userIndex = 7;
    struct Case {
        const char *name;
        // 0xFFFF means that nobody holds the role.
        uint32_t sharer, controller;
        UINT press; // 0: let it time out
        int reply;
        uint32_t controllerAfter;
    };
    const Case cases[] = {
        {"accepted", 0xFFFF, 0xFFFF, IDOK, 0, 7},
        {"declined", 0xFFFF, 0xFFFF, IDCANCEL, 1, 0xFFFF},
        {"timed out is declined", 0xFFFF, 0xFFFF, 0, 1, 0xFFFF},
        {"the own desktop is shared", 7, 0xFFFF, IDOK, 2, 0xFFFF},
        {"a control already runs", 0xFFFF, 3, IDOK, 3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        session.replies.clear();
        session.desktopSharer = c.sharer;
        session.remoteController = c.controller;
        // The box gets a one-second timeout only in the case without a press. The 42 is the
        // channel that the reply must carry back.
        session.IConfDlg::ShowMessageModeless(3, L"Control requested", 2, session.window.Get(),
                                              c.press ? 0 : 1, 42);
        const HWND box = FindBox();
        ASSERT_NE(box, nullptr);
        if (c.press)
            Click(box, c.press);
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, 5000));
        // Exactly one reply is expected, and indexing the vector below relies on it.
        ASSERT_EQ(session.replies.size(), 1u);
        EXPECT_EQ(session.replies[0].channel, 42);
        EXPECT_EQ(session.replies[0].result, c.reply);
        EXPECT_EQ(session.remoteController, c.controllerAfter);
    }
}

// Two clocks are at work. The displayed seconds come from the fake ticks, while the box itself is
// ended by a real two-second timer, so freezing the fake time does not keep it open.
TEST(InfoBox, CountdownShowsTheSecondsLeftAndEndsAsOk) {
    DialogSession session;
    CInfoDlg2::SetTickSource(&FakeTicks);
    // Set before the box opens, so the countdown starts at 50000 and the elapsed times below are
    // offsets from it.
    g_fakeNow = 50000;
    std::vector<std::wstring> texts;
    int okX = 0;
    WhenReady([] { return FindBox() != nullptr; },
              [&] {
                  const HWND box = FindBox();
                  okX = RectInParent(::GetDlgItem(box, IDOK)).left;
                  // Seconds are rounded up: after 400 ms, 1600 ms remain and the text says 2;
                  // after 1000 and 1999 ms, 1000 and 1 ms remain and it says 1.
                  for (DWORD elapsed : {0u, 400u, 1000u, 1999u}) {
                      g_fakeNow = 50000 + elapsed;
                      ::SendMessageW(box, WM_TIMER, CInfoDlg2::kCountdownTimer, 0);
                      texts.push_back(WindowText(::GetDlgItem(box, CInfoDlg2::kMessageText)));
                  }
              });
    CInfoDlg2 box(CInfoDlg2::kCountdown, L"", 2, 0xFFFF, session.mainDlg);
    box.SetButtonLayout(2, 109, 155, 0);
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(box.DoModal(), IDOK); // the real two-second timeout ends it as OK
    EXPECT_GE(::GetTickCount() - start, 1900u);
    // The tick source is static and would otherwise stay in force for later tests.
    CInfoDlg2::SetTickSource(nullptr);
    // The layout above asked for 109, and 109 - 30 = 79.
    EXPECT_EQ(okX, 79); // 30 pixels further left in the countdown
    const std::wstring two = session.LoadText(L"IDS_SOCK_RECONNECTION");
    ASSERT_FALSE(two.empty());
    std::vector<std::wstring> words;
    for (const std::wstring &t : texts)
        words.push_back(t);
    ASSERT_EQ(words.size(), 4u);
    EXPECT_NE(words[0].find(L" 2 "), std::wstring::npos) << testing::PrintToString(words[0]);
    EXPECT_EQ(words[1], words[0]);
    EXPECT_NE(words[2].find(L" 1 "), std::wstring::npos);
    EXPECT_NE(words[3].find(L" 1 "), std::wstring::npos);
    // 10999 - 1000 = 9999 ms have passed of 10000, and the last millisecond still counts as one
    // second.
    EXPECT_EQ(CInfoDlg2::SecondsLeft(10, 1000, 10999), 1);
    // The start lies 1000 ticks before the wrap and the end 1000 after it, so 2000 ms have passed
    // and 8 seconds remain.
    EXPECT_EQ(CInfoDlg2::SecondsLeft(10, 0xFFFFFC18u, 1000), 8); // across the tick wrap
}

// Points both the program folder and the resource module at places without a skin, then expects
// the text, the usual two-button positions and the timeout to work regardless.
TEST(InfoBox, MissingSkinStillShowsTextButtonsAndEndsOnTime) {
    DialogSession session;
    testsupport::TempFolder noSkinFolder; // no skin folder under it
    session.programFolder = noSkinFolder.Path();
    const HMODULE noSkin = ::LoadLibraryW((testsupport::BinFolder() + L"\\dialogs_noskin.dll").c_str());
    ASSERT_NE(noSkin, nullptr);
    const HINSTANCE previous = classlib::AfxGetResourceHandle();
    // Swapped after the session was built, so its text table still came from the regular library.
    classlib::AfxSetResourceHandle(noSkin);

    session.IConfDlg::ShowMessageModeless(1, L"Unskinned", 2, session.window.Get(), 1, 0xFFFF);
    const HWND box = FindBox();
    ASSERT_NE(box, nullptr);
    const Seen seen = Inspect(box);
    EXPECT_EQ(seen.text, L"Unskinned");
    EXPECT_TRUE(seen.visible[0]);
    EXPECT_TRUE(seen.visible[1]);
    EXPECT_FALSE(seen.visible[2]);
    EXPECT_EQ(seen.x[0], 63);
    EXPECT_EQ(seen.x[1], 155);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, 5000)) << "the box must end by itself";

    // The handle is restored before the module is freed, since later tests load their texts and
    // dialogs through it.
    classlib::AfxSetResourceHandle(previous);
    ::FreeLibrary(noSkin);
}
