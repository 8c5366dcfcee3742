/*
 * These tests check the session object on its own: its starting values, its static helpers, the
 * loading of the layout resource, its handling of windows and its reading of the login text. Each
 * test builds a TestConfDlg, whose plain hidden window stands in for the main dialog and, in some
 * tests, for a page window too. The resource handle is shared by the whole process, so the layout
 * test sets it before loading and clears it at the end. Windows are created for real, and results
 * are read back from the system or from the session's public fields.
 */
#include "SessionFixture.h"

#include "classlib/WinApp.h"
#include "room/RoomMainViewDlg.h"
#include "session/RoomInfo.h"
#include "shell/WindowMessages.h"

#include <gtest/gtest.h>

TEST(SessionObject, AFreshObjectReportsNoRoomAndItsDefaults) {
    TestConfDlg session;
    // Constructing a session also publishes it through the global pointer, so code that reaches
    // the session that way sees the object built last.
    EXPECT_EQ(g_pConfDlg, &session);
    EXPECT_EQ(session.roomIndex, -1);
    EXPECT_EQ(session.roomType, 0);
    EXPECT_EQ(session.myChannel, -1);
    EXPECT_EQ(session.chiefChannel, -1);
    EXPECT_EQ(session.desktopSharer, 0xFFFFu);
    EXPECT_EQ(session.remoteController, 0xFFFFu);
    EXPECT_EQ(session.presenter, 0xFFFF);
    EXPECT_EQ(session.pendingRoom, -1);
    EXPECT_EQ(session.inRoom, 0u);
    // The local user record, handed out by copy.
    const S_LOCALUSERINFO user = session.GetLocalUserInfo();
    EXPECT_EQ(user.port, 0);
    EXPECT_EQ(user.groupCode, 0xFFFF);
    EXPECT_EQ(user.userIndex, 0xFFFF);
    // Send sizes, rights and media defaults.
    EXPECT_EQ(session.defaultSendWidth, 640u);
    EXPECT_EQ(session.defaultSendHeight, 480u);
    // The four permissions are checked by their sum: with each flag at 1 it is 4, and the four
    // flags in the next check add up to 0.
    EXPECT_EQ(session.talkForAll + session.chatForAll + session.recordAllowed + session.callAllowed, 4u);
    EXPECT_EQ(
        session.drawForAll + session.desktopShareForAll + session.shareForAll + session.mediaShareForAll, 0u);
    EXPECT_EQ(session.frameRateSetting, 5u);
    EXPECT_EQ(session.frameRateMax, 30u);
    EXPECT_EQ(session.camState.ownType, 1);
    EXPECT_EQ(session.camState.channelType[0], 0xFFFF);
    // Entry 499 is read as well as entry 0, so a fill that stops early or sets just the first
    // element fails.
    EXPECT_EQ(session.camState.channelType[499], 0xFFFF);
    EXPECT_EQ(session.camState2.channelVideoStop[499], 0u);
    // The slots follow the kinds 3, 4, 2, 1, so the single 1 means that kind 2 starts switched on
    // and the others off.
    EXPECT_EQ((std::array<uint32_t, 4>{0, 0, 1, 0}), session.windowStateFlags);
    EXPECT_EQ(session.mediaShare.U16(4), 0xFFFF);
    EXPECT_EQ(session.mediaShare.U32(528), 1u);
    // Bytes 0x80 and 0x08 at the start of the option record read as 0x880, so the session begins
    // with the record's reset defaults and not with zeros.
    EXPECT_EQ(session.confOption.U32(0), 0x880u);
    EXPECT_EQ(session.currentConf.U32(22), 0x688u);
    EXPECT_EQ(session.secondWidth, 640u);
    EXPECT_EQ(session.secondBitrateIndex, 3u);
    EXPECT_EQ(session.myVideoClosed, 1u);
    EXPECT_EQ(session.cursorShown, 1u);
}

TEST(SessionObject, DebugSuffixIsDroppedFromTheApplicationName) {
    struct Case {
        const wchar_t *name;
        // Only a final underscore with D or d is dropped. A name made of the suffix alone becomes
        // empty, while a lone D has no underscore and stays.
        const wchar_t *expected;
    } cases[] = {{L"Velmora_D", L"Velmora"},
                 {L"Velmora_d", L"Velmora"},
                 {L"Velmora_X", L"Velmora_X"},
                 {L"Velmora", L"Velmora"},
                 {L"_D", L""},
                 {L"D", L"D"}};
    for (const Case &c : cases) {
        // The names are plain ASCII, so narrowing them unit by unit for the trace message loses
        // nothing.
        SCOPED_TRACE(testing::Message() << "name " << std::string(c.name, c.name + wcslen(c.name)));
        EXPECT_EQ(IConfDlg::AppNameFrom(c.name), c.expected);
    }
}

TEST(SessionObject, AllocationHelpersZeroFillAndFailWithNull) {
    // The caller owns the array and frees it with delete[], so the helper has to allocate with
    // new[].
    std::unique_ptr<BYTE[]> bytes(IConfDlg::new_BYTE(64));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(bytes[i], 0);
    std::unique_ptr<wchar_t[]> chars(IConfDlg::new_TCHAR(16));
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(chars[15], L'\0');
    // A negative count has to be caught before it becomes a size; the answer is null and no
    // exception leaves the helper.
    EXPECT_EQ(IConfDlg::new_BYTE(-1), nullptr);
    EXPECT_EQ(IConfDlg::new_TCHAR(-5), nullptr);
}

TEST(SessionObject, LayoutResourceGivesRoomTypesAndFixedValues) {
    // The library is mapped as data, which is enough to read resources and runs none of its code.
    // It must stay loaded for as long as it is the resource handle.
    classlib::UniqueModule library(::LoadLibraryExW(L"Dialex_Eng.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(library);
    classlib::AfxSetResourceHandle(library.Get());
    TestConfDlg session;
    const HWND page = session.window.Get();
    // The null entry checks that the notification passes over an empty slot and still reaches the
    // real page.
    session.webWindows = {page, nullptr};
    ASSERT_TRUE(session.LoadLayoutAndNotify());
    EXPECT_EQ(session.lobbyBoardRefreshes, 1);
    // Records are stored at the room type minus one, so type 6 is at index 5.
    ASSERT_NE(session.roomInfo[5], nullptr); // type 6
    EXPECT_EQ(session.roomInfo[5]->videoCount, 6);
    EXPECT_EQ(session.roomInfo[5]->bigRemainVideoCount, 5);
    EXPECT_EQ(session.roomInfo[5]->normalSendWidth, 176);
    EXPECT_EQ(session.roomInfo[5]->bigSendHeight, 288);
    // A record for every room type the client knows, none for the codes that do not exist.
    for (int type = 1; type <= 50; ++type) {
        SCOPED_TRACE(type);
        // Types 1 to 34 without 5 and 9 make 32, and type 50 makes 33 records among the 50 slots.
        // The rest must stay null, so code that uses a slot has to test it first.
        const bool known = (type >= 1 && type <= 34 && type != 5 && type != 9) || type == 50;
        EXPECT_EQ(session.roomInfo[static_cast<size_t>(type - 1)] != nullptr, known);
    }
    // The parsed sections are working data for the load and are emptied once the values have been
    // copied out.
    EXPECT_TRUE(session.iniSections.empty());
    EXPECT_EQ(session.infoBoxButtonX[0], 109);
    EXPECT_EQ(session.layoutValues[7], 62);
    EXPECT_EQ(session.layoutValues[15], 673);
    // The page window heard the main window's handle, once.
    MSG msg;
    // PeekMessage hands back posted messages and not sent ones, so the notification has to be
    // posted for this to find it.
    ASSERT_TRUE(::PeekMessageW(&msg, page, WM_WEB_NOTIFY, WM_WEB_NOTIFY, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1000u);
    // The fixture uses one window for both roles here, so the main window's handle in lParam
    // equals the page's own.
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(page));
    EXPECT_FALSE(::PeekMessageW(&msg, page, WM_WEB_NOTIFY, WM_WEB_NOTIFY, PM_REMOVE));

    // A module without the layout: the load fails, the records stay as they were.
    classlib::AfxSetResourceHandle(::GetModuleHandleW(nullptr));
    EXPECT_FALSE(session.LoadLayoutAndNotify());
    EXPECT_EQ(session.lobbyBoardRefreshes, 1);
    EXPECT_NE(session.roomInfo[5], nullptr);
    classlib::AfxSetResourceHandle(nullptr);
}

TEST(SessionObject, RoomRectangleIsTheRestoredOneAndOnlyWhenAsked) {
    TestConfDlg session;
    CRoomMainViewDlg frame(nullptr);
    classlib::UniqueWindow window(::CreateWindowExW(0, L"STATIC", L"frame", WS_OVERLAPPEDWINDOW, 100, 80, 300,
                                                    200, nullptr, nullptr, ::GetModuleHandleW(nullptr),
                                                    nullptr));
    frame.m_hWnd = window.Get();
    session.roomFrame = &frame;
    const RECT untouched = {1, 2, 3, 4};
    session.roomRect = untouched;
    session.SaveRoomWindowRect(FALSE);
    EXPECT_TRUE(::EqualRect(&session.roomRect, &untouched));
    ::ShowWindow(window.Get(), SW_MAXIMIZE);
    session.SaveRoomWindowRect(TRUE);
    // The window is maximized at this point, yet the saved rectangle is the one it was created
    // with: right is 100 + 300 = 400 and bottom is 80 + 200 = 280.
    EXPECT_EQ(session.roomRect.left, 100);
    EXPECT_EQ(session.roomRect.top, 80);
    EXPECT_EQ(session.roomRect.right, 400);
    EXPECT_EQ(session.roomRect.bottom, 280);
    // The handle belongs to the UniqueWindow above, so the frame object gives it up before either
    // is destroyed.
    frame.m_hWnd = nullptr;
}

TEST(SessionObject, ClosesOnlyModalBoxesOfTheRoomFrame) {
    auto make = [](DWORD style, HWND owner) {
        return ::CreateWindowExW(0, L"STATIC", L"box", WS_POPUP | style, 0, 0, 10, 10, owner, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    };
    classlib::UniqueWindow frame(make(0, nullptr));
    classlib::UniqueWindow other(make(0, nullptr));
    // Each of the three windows differs in one condition: this one has the modal frame style and
    // the right owner, the second lacks the style and the third has another owner.
    const HWND modal = make(DS_MODALFRAME, frame.Get());
    const HWND tool = make(0, frame.Get());
    const HWND foreign = make(DS_MODALFRAME, other.Get());
    ::EnumThreadWindows(::GetCurrentThreadId(), &CloseOwnedModalDialogs,
                        reinterpret_cast<LPARAM>(frame.Get()));
    // No message loop runs between the enumeration and this check, so the callback has to have the
    // box closed before it returns.
    EXPECT_FALSE(::IsWindow(modal));
    EXPECT_TRUE(::IsWindow(tool));
    EXPECT_TRUE(::IsWindow(foreign));
    ::DestroyWindow(tool);
    ::DestroyWindow(foreign);
}

TEST(SessionObject, LoginFieldsOfTheCommandLine) {
    // The number of fields decides the form: nine fields carry the password fifth, five carry it
    // fourth, and seven are no login. A trailing comma counts as an empty ninth field. When the
    // port is not a number nothing is taken over, not even the server.
    struct Case {
        const char *name;
        const wchar_t *text;
        const wchar_t *server;
        uint16_t port;
        const wchar_t *password;
    } cases[] = {
        {"nine fields", L"10.0.0.5,9000,ann,Ann Lee,secret,0,1,0,Dialex_Eng.dll", L"10.0.0.5", 9000,
         L"secret"},
        {"five fields", L"10.0.0.5,9001,ann,pw,0", L"10.0.0.5", 9001, L"pw"},
        {"separators in the password are still a login", L"h,9002,ann,A/B,pa\\ss/word,0,1,0,", L"h", 9002,
         L"pa\\ss/word"},
        {"a port that is no number", L"h,port,ann,A,pw,0,1,0,", L"", 0, L""},
        {"a recording path", L"C:\\rec\\meeting.vlr", L"", 0, L""},
        {"a player word", L"vlplayer", L"", 0, L""},
        {"seven fields", L"h,1,a,b,c,d,e", L"", 0, L""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestConfDlg session;
        session.GetServerEndpoint(c.text);
        EXPECT_EQ(session.localUser.serverAddress, c.server);
        EXPECT_EQ(session.localUser.port, c.port);
        EXPECT_EQ(session.localUser.password, c.password);
    }
    // The control window named by the login is registered only when it is a window.
    TestConfDlg session;
    const HWND page = session.window.Get();
    // The sixth field of the long form is a window handle written in decimal. Below, 12345x is
    // refused although it begins with digits, and 0 names no window.
    session.GetServerEndpoint(L"h,1,a,b,c," + std::to_wstring(reinterpret_cast<ULONG_PTR>(page)) + L",1,0,");
    ASSERT_EQ(session.webWindows.size(), 1u);
    EXPECT_EQ(session.webWindows[0], page);
    TestConfDlg other;
    other.GetServerEndpoint(L"h,1,a,b,c,12345x,1,0,");
    other.GetServerEndpoint(L"h,1,a,b,c,0,1,0,");
    EXPECT_TRUE(other.webWindows.empty());
}
