// The room frame's web pages on template 397 with the stand-in web browser control: one dialog
// per page kind, the addresses they open (journaled by the browser), their sizes and the close
// notices they send the frame.
#include "ParticipantRig.h"
#include "RoomFixture.h"

#include "TestSupport.h"

#include "classlib/ControlHost.h"
#include "room/BrowserDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/WindowMessages.h"

#include <gtest/gtest.h>

namespace {
using roomtest::RoomFixture;

class RoomPages : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        ASSERT_TRUE(
            testsupport::RegisterControlLibrary(testsupport::BinFolder() + L"\\WebBrowserStandin.dll", true));
        // A student of a room with student management: the Tool menu offers its item.
        session->confOption.SetU32(20, session->confOption.U32(20) | (1u << 20));
        session->localUser.userLevel = 2;
        session->webPageUrls[0] = L"http://host/LectureEvaluate.asp?ids=%s&me=%s&code=%s";
        CreateRoom();
        const std::u16string code = u"A B&C";
        for (size_t i = 0; i < code.size(); ++i)
            session->currentConf.SetU16(S_CONFINFOEX::kConfCode + 2 * i, code[i]);
        session->roomIndex = 4;
        session->webPageUrls[1] = L"http://host/invite/invite.asp";
        session->webPageUrls[3] = L"http://host/User/Room_info.asp";
        session->webPageUrls[5] = L"http://host/User/Conference_Call.asp";
    }
    // The navigations of the browser's journal (other calls, like the body's size, left out).
    static std::wstring Journal(CBrowserDlg *page) {
        std::wstring all = JournalAll(page), navigations;
        for (size_t at = 0; at < all.size();) {
            const size_t end = all.find(L'\n', at);
            const std::wstring line =
                all.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at + 1);
            if (line.rfind(L"104:", 0) == 0)
                navigations += line;
            at = end == std::wstring::npos ? all.size() : end + 1;
        }
        return navigations;
    }
    static std::wstring JournalAll(CBrowserDlg *page) {
        classlib::Variant journal;
        if (page->browser.host.Invoke(0x6000, DISPATCH_METHOD, {}, &journal) != S_OK)
            return {};
        return classlib::DispValue(journal.Get()).AsString().value_or(L"");
    }
};

TEST_F(RoomPages, EachPageKindHasOneDialogOpenedWithTheEncodedCode) {
    struct Case {
        UINT message;
        CBrowserDlg *CRoomMainViewDlg::*slot;
        int mode;
        const wchar_t *address;
    } cases[] = {
        {WM_ROOM_SHOWINVITE, &CRoomMainViewDlg::inviteDlg, CBrowserDlg::kInvite,
         L"http://host/invite/invite.asp?confcode=A%20B%26C&roomindex=4"},
        {WM_ROOM_SHOWCONFINFO, &CRoomMainViewDlg::confInfoDlg, CBrowserDlg::kConfInfo,
         L"http://host/User/Room_info.asp?confcode=A%20B%26C"},
        {WM_ROOM_SHOWCONFCALL, &CRoomMainViewDlg::confCallDlg, CBrowserDlg::kConfCall,
         L"http://host/User/Conference_Call.asp?confcode=A%20B%26C&Opener=0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        ::SendMessageW(frame->m_hWnd, c.message, 0, 0);
        CBrowserDlg *page = (*frame).*c.slot;
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->mode, c.mode);
        EXPECT_EQ(page->lastAddress, c.address);
        EXPECT_EQ(Journal(page), std::wstring(L"104: bstr \"") + c.address + L"\"\n");
        EXPECT_FALSE(::GetWindowLongPtrW(page->m_hWnd, GWL_STYLE) & WS_THICKFRAME);
        // A second request brings the same dialog forward, without navigating again.
        ::SendMessageW(frame->m_hWnd, c.message, 0, 0);
        EXPECT_EQ((*frame).*c.slot, page);
        EXPECT_EQ(Journal(page), std::wstring(L"104: bstr \"") + c.address + L"\"\n");
    }
    EXPECT_TRUE(frame->inviteOpen);
    const HWND invite = frame->inviteDlg->m_hWnd;
    ::SendMessageW(frame->m_hWnd, WM_ROOM_SHOWINVITE, 1, 0);
    EXPECT_EQ(frame->inviteDlg, nullptr);
    EXPECT_FALSE(::IsWindow(invite));
    EXPECT_FALSE(frame->inviteOpen);
    // The close box of a page tells the frame, which destroys it.
    ::SendMessageW(frame->confInfoDlg->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(PumpUntil([&] { return frame->confInfoDlg == nullptr; }, 2000));
    EXPECT_NE(frame->confCallDlg, nullptr);
}

TEST_F(RoomPages, TheConferenceCallPageTellsTheRoomsOpenerFromAJoiner) {
    // The session's record that this client opened the room is the only source of "Opener".
    session->confCreatedByMe = 1;
    ::SendMessageW(frame->m_hWnd, WM_ROOM_SHOWCONFCALL, 0, 0);
    ASSERT_NE(frame->confCallDlg, nullptr);
    EXPECT_EQ(frame->confCallDlg->lastAddress, L"http://host/User/Conference_Call.asp?confcode=A%20B%26C&Opener=1");
}

TEST_F(RoomPages, PagesSizeToTheGivenSizeTheBodyOrTheDefault) {
    session->webPageSizes[3] = SIZE{400, 300};
    ::SendMessageW(frame->m_hWnd, WM_ROOM_SHOWCONFINFO, 0, 0);
    ASSERT_NE(frame->confInfoDlg, nullptr);
    RECT frameRect{}, page{};
    ::GetWindowRect(frame->m_hWnd, &frameRect);
    ::GetWindowRect(frame->confInfoDlg->m_hWnd, &page);
    EXPECT_EQ(page.right - page.left, 400);
    EXPECT_EQ(page.bottom - page.top, 300);
    const POINT centred = CBrowserDlg::CentreOf(400, 300, frameRect, false, {0, 0});
    EXPECT_EQ(page.left, centred.x);
    EXPECT_EQ(page.top, centred.y);

    // Without a size the first load sizes it: a body without a size gives the whole screen,
    // and the size stays for later loads.
    ::SendMessageW(frame->m_hWnd, WM_ROOM_SHOWINVITE, 0, 0);
    CBrowserDlg *invite = frame->inviteDlg;
    ASSERT_NE(invite, nullptr);
    EXPECT_TRUE(invite->sized);
    const int caption = ::GetSystemMetrics(SM_CYCAPTION);
    ::GetWindowRect(invite->m_hWnd, &page);
    EXPECT_EQ(page.right - page.left, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(page.bottom - page.top, ::GetSystemMetrics(SM_CYSCREEN) + caption);
    invite->browser.host.Invoke(0x6020, DISPATCH_METHOD,
                                {classlib::DispArg::Long(640), classlib::DispArg::Long(480)});
    invite->NavigateTo(L"http://host/other.asp");
    ::GetWindowRect(invite->m_hWnd, &page);
    EXPECT_EQ(page.right - page.left, ::GetSystemMetrics(SM_CXSCREEN));

    // A page never measured falls back to 765 by 500 when the timer fires.
    CBrowserDlg unmeasured(CBrowserDlg::kConfCall, frame.get());
    ASSERT_TRUE(unmeasured.Create());
    ::SendMessageW(unmeasured.m_hWnd, WM_TIMER, CBrowserDlg::kSizeTimer, 0);
    ::GetWindowRect(unmeasured.m_hWnd, &page);
    EXPECT_EQ(page.right - page.left, CBrowserDlg::kDefaultWidth);
    EXPECT_EQ(page.bottom - page.top, CBrowserDlg::kDefaultHeight + caption);
}

TEST_F(RoomPages, APageWithoutABodyWaitsForALaterLoadOrTheTimer) {
    const int caption = ::GetSystemMetrics(SM_CYCAPTION);
    const auto size = [](const CBrowserDlg &page) {
        RECT r{};
        ::GetWindowRect(page.m_hWnd, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };
    CBrowserDlg page(CBrowserDlg::kConfCall, frame.get());
    ASSERT_TRUE(page.Create());
    EXPECT_NE(::SendMessageW(page.m_hWnd, WM_GETICON, ICON_BIG, 0), 0);
    const SIZE before = size(page);
    // No document, then a document without a body: nothing to measure, nothing sized.
    for (const wchar_t *address :
         {L"http://host/a.asp?standin=nodocument", L"http://host/a.asp?standin=nobody"}) {
        SCOPED_TRACE(address);
        ASSERT_TRUE(page.NavigateTo(address));
        EXPECT_FALSE(page.sized);
        EXPECT_EQ(size(page).cx, before.cx);
        EXPECT_EQ(size(page).cy, before.cy);
    }
    // The first load with a body sizes the dialog, its scroll bars switched off first; once.
    ASSERT_TRUE(page.NavigateTo(L"http://host/a.asp?standin=640x480"));
    EXPECT_TRUE(page.sized);
    EXPECT_EQ(size(page).cx, 640);
    EXPECT_EQ(size(page).cy, 480 + caption);
    classlib::Variant scroll;
    ASSERT_EQ(page.browser.host.Invoke(0x6021, DISPATCH_METHOD, {}, &scroll), S_OK);
    EXPECT_EQ(classlib::DispValue(scroll.Get()).AsString().value_or(L""), L"NO");
    ASSERT_TRUE(page.NavigateTo(L"http://host/a.asp?standin=300x200"));
    EXPECT_EQ(size(page).cx, 640);

    // Still without a body when the timer fires: 765 by 500.
    CBrowserDlg bodiless(CBrowserDlg::kConfInfo, frame.get());
    ASSERT_TRUE(bodiless.Create());
    ASSERT_TRUE(bodiless.NavigateTo(L"http://host/b.asp?standin=nobody"));
    ::SendMessageW(bodiless.m_hWnd, WM_TIMER, CBrowserDlg::kSizeTimer, 0);
    EXPECT_EQ(size(bodiless).cx, CBrowserDlg::kDefaultWidth);
    EXPECT_EQ(size(bodiless).cy, CBrowserDlg::kDefaultHeight + caption);
}

TEST_F(RoomPages, OnlyWebAddressesAreOpened) {
    CBrowserDlg page(CBrowserDlg::kInvite, frame.get());
    ASSERT_TRUE(page.Create());
    EXPECT_FALSE(page.NavigateTo(L"file:///c:/windows/win.ini"));
    EXPECT_FALSE(page.NavigateTo(L"javascript:alert(1)"));
    EXPECT_EQ(Journal(&page), L"");
    EXPECT_TRUE(page.NavigateTo(L"HTTPS://host/a"));
}

TEST_F(RoomPages, StudentManagementShowsHidesAndChecksItsItem) {
    session->localUser.id = L"me";
    frame->ShowStudentManagement(TRUE);
    ASSERT_NE(frame->studentDlg, nullptr);
    EXPECT_EQ(frame->studentDlg->lastAddress, L"http://host/LectureEvaluate.asp?ids=&me=me&code=A%20B%26C");
    EXPECT_TRUE(::GetWindowLongPtrW(frame->studentDlg->m_hWnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(MenuChecked(ctrl->menu, 32910));
    ::SendMessageW(frame->studentDlg->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_NE(frame->studentDlg, nullptr) << "the student page is only hidden";
    EXPECT_FALSE(::GetWindowLongPtrW(frame->studentDlg->m_hWnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(MenuChecked(ctrl->menu, 32910));
    // The Tool item shows the page when unchecked and hides it when checked.
    session->roomFrame = frame.get();
    ctrl->OnToolMenuCommand(32910);
    EXPECT_TRUE(::GetWindowLongPtrW(frame->studentDlg->m_hWnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(MenuChecked(ctrl->menu, 32910));
    ctrl->OnToolMenuCommand(32910);
    EXPECT_FALSE(::GetWindowLongPtrW(frame->studentDlg->m_hWnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(MenuChecked(ctrl->menu, 32910));
}

// The student page restored from its minimised form comes back maximised on its monitor's work
// area; the browser follows its size.
TEST_F(RoomPages, AMaximisedStudentPageIsRestoredOntoTheWorkArea) {
    frame->ShowStudentManagement(TRUE);
    ASSERT_NE(frame->studentDlg, nullptr);
    const HWND page = frame->studentDlg->m_hWnd;
    ::ShowWindow(page, SW_MAXIMIZE);
    ::ShowWindow(page, SW_MINIMIZE);
    ::SendMessageW(page, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(::IsZoomed(page));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(page, MONITOR_DEFAULTTONEAREST), &monitor));
    RECT r{};
    ::GetWindowRect(page, &r);
    EXPECT_EQ(r.left, monitor.rcWork.left);
    EXPECT_EQ(r.top, monitor.rcWork.top);
    EXPECT_EQ(r.right, monitor.rcWork.right);
    EXPECT_EQ(r.bottom, monitor.rcWork.bottom);
}

TEST(RoomPageRules, StudentAddressFillsAtMostThreePlaces) {
    struct Case {
        const wchar_t *pattern;
        std::vector<std::wstring> ids;
        const wchar_t *expected;
    } cases[] = {
        {L"http://h/s.asp?ids=%s&me=%s&code=%s",
         {L"s1", L"me", L"s2"},
         L"http://h/s.asp?ids=s1%3Bs2&me=me&code=C%201"},
        {L"http://h/s.asp?ids=%s&me=%s", {}, L"http://h/s.asp?ids=&me=me"},
        {L"http://h/%d%%/%s/%s/%s/%s", {L"a"}, L"http://h/%d%%/a/me/C%201/%s"},
        {L"http://h/?ids=%s", {L"me"}, L"http://h/?ids="}, // the own ID never goes out
        {L"http://h/?ids=%s", {L"\u00E9&x"}, L"http://h/?ids=%C3%A9%26x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.pattern)));
        EXPECT_EQ(CBrowserDlg::StudentAddress(c.pattern, c.ids, L"me", L"C 1"), c.expected);
    }
}

} // namespace

namespace {
using namespace roomtest;

class StudentPage : public ParticipantRoom {
protected:
    StudentPage() : ParticipantRoom(L"VelmoraStudentPageTest") {}
};

// Every student whose join came in this room is named once, in order, also after leaving; the
// own ID and other classes are not; leaving the room forgets them.
TEST_F(StudentPage, NamesTheStudentsWhoJoinedThisRoom) {
    ASSERT_TRUE(
        testsupport::RegisterControlLibrary(testsupport::BinFolder() + L"\\WebBrowserStandin.dll", true));
    Enter(2, {0, 11, 3, 0, 0, u"me", u"Me"});
    Join({1, 21, 3, 0, 0, u"s1", u"S1"});
    Join({2, 22, 2, 0, 0, u"t1", u"T1"});
    Join({3, 23, 13, 0, 0, u"s2", u"S2"});
    Message(wire::INFO_CONF_QUIT, State({1, 21, 3, 0, 0, u"s1", u"S1"}));
    Join({4, 21, 3, 0, 0, u"s1", u"S1"}); // back again: still once
    EXPECT_EQ(session->studentIds, (std::vector<std::wstring>{L"s1", L"s2"}));
    session->webPageUrls[0] = L"http://host/LectureEvaluate.asp?ids=%s&me=%s";
    session->roomFrame->ShowStudentManagement(TRUE);
    ASSERT_NE(session->roomFrame->studentDlg, nullptr);
    EXPECT_EQ(session->roomFrame->studentDlg->lastAddress,
              L"http://host/LectureEvaluate.asp?ids=s1%3Bs2&me=me");
    session->LeaveRoom(0);
    EXPECT_TRUE(session->studentIds.empty());
}
} // namespace
