// The side pane host and the question pane on their real templates: the show/hide button of a
// participant toggles the side pane locally, a chief's also announces it (420) to the stand-in
// server; the sink menu is offered only to a control-right holder; the question pane shows only
// in the question view and loads its page in the stand-in browser with the code URL-encoded.
#include "ConnectedRoomFixture.h"

#include "room/ManageToolDlg.h"
#include "room/QuestionDlg.h"

#include "classlib/WebBrowser.h"

#include <gtest/gtest.h>

using roomtest::ConnectedRoomFixture;
using roomtest::RoomFixture;

namespace {

// The host with its sink menu watched instead of tracked.
class WatchedSidePane : public CManageToolDlg {
public:
    using CManageToolDlg::CManageToolDlg;
    UINT TrackSinkMenu(POINT) override {
        ++menusOpened;
        return answer;
    }
    int menusOpened = 0;
    UINT answer = 0;
};

TEST_F(ConnectedRoomFixture, ShowHideTogglesLocallyAndAChiefAnnouncesIt) {
    Connect(2, 3);
    CreateRoom();
    WatchedSidePane pane(frame.get(), &session->host);
    ASSERT_TRUE(pane.Create());
    session->manageTool = &pane;
    session->sidePaneShown = 1;
    session->myChannel = 2;
    session->localUser.userLevel = 2;
    const struct {
        const char *name;
        int16_t chief;
        size_t sent;
    } cases[] = {{"participant", 5, 0}, {"chief", 2, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearReceived();
        session->chiefChannel = c.chief;
        const uint32_t shownBefore = session->sidePaneShown;
        ::SendMessageW(pane.m_hWnd, WM_COMMAND, MAKEWPARAM(CManageToolDlg::kShowHideCommand, BN_CLICKED), 0);
        EXPECT_NE(session->sidePaneShown, shownBefore) << "the side pane toggles locally";
        EXPECT_EQ((session->confOption.U32(0) >> 7) & 3u, session->sidePaneShown ? 1u : 2u);
        EXPECT_EQ(pane.showHideShowsOpen, session->sidePaneShown ? TRUE : FALSE);
        if (c.sent) {
            standin::ServerPacket packet;
            ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_ROOMRIGHT, 3000, &packet));
            ASSERT_EQ(packet.body.size(), 26u);
            // The side-pane state rides in bits 4..5 of the word at 18.
            const uint32_t w18 = packet.body[18] | packet.body[19] << 8 | packet.body[20] << 16 |
                                 static_cast<uint32_t>(packet.body[21]) << 24;
            EXPECT_EQ((w18 >> 4) & 3u, (session->confOption.U32(0) >> 7) & 3u);
        } else {
            // A packet the participant's click sent would be queued before this chat line.
            conn->SendChatText(L"flush");
            ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_CHAT, 3000));
            EXPECT_EQ(server.CountOf(wire::CMD_CONF_ROOMRIGHT), 0u);
        }
    }
    session->manageTool = nullptr;
}

TEST_F(ConnectedRoomFixture, SinkMenuOnlyForTheControlRightAndItsPersonalItemSendsNothing) {
    Connect(2, 3);
    CreateRoom();
    WatchedSidePane pane(frame.get(), &session->host);
    ASSERT_TRUE(pane.Create());
    session->manageTool = &pane;
    session->myChannel = 2;
    session->localUser.userLevel = 2;
    const HWND button = ::GetDlgItem(pane.m_hWnd, CManageToolDlg::kShowHideCommand);
    auto rightClick = [&] {
        MSG msg{button, WM_RBUTTONUP, 0, MAKELPARAM(2, 2), 0, {}};
        return pane.PreTranslateMessage(&msg);
    };
    session->chiefChannel = 5;
    rightClick();
    EXPECT_EQ(pane.menusOpened, 0) << "no control right, no menu";
    session->chiefChannel = 2;
    session->playerMode = 1;
    rightClick();
    EXPECT_EQ(pane.menusOpened, 0) << "no menu in player mode";
    session->playerMode = 0;
    server.ClearReceived();
    const uint32_t shown = session->sidePaneShown;
    pane.answer = IDM_SINKMENU_PERSONAL;
    EXPECT_TRUE(rightClick());
    EXPECT_EQ(pane.menusOpened, 1);
    EXPECT_NE(session->sidePaneShown, shown);
    conn->SendChatText(L"flush");
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_CHAT, 3000));
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_ROOMRIGHT), 0u);
    pane.answer = IDM_SINKMENU_SINK;
    rightClick();
    EXPECT_TRUE(server.WaitForPacket(wire::CMD_CONF_ROOMRIGHT, 3000));
    session->manageTool = nullptr;
}

TEST_F(RoomFixture, QuestionPaneShowsOnlyInTheQuestionViewAndLoadsItsPageInTheBrowser) {
    ASSERT_TRUE(
        testsupport::RegisterControlLibrary(testsupport::BinFolder() + L"\\WebBrowserStandin.dll", true));
    CreateRoom();
    CQuestionDlg question(frame.get());
    ASSERT_TRUE(question.Create());
    ASSERT_TRUE(question.browser.HasControl());
    for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        question.UpdateVisibility(mode);
        EXPECT_EQ((::GetWindowLongPtrW(question.m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0, mode == 3);
    }
    session->webPageHost = L"host";
    session->webPageUrls[4] = L"/q.asp";
    const std::u16string code = u"A B";
    for (size_t i = 0; i < code.size(); ++i)
        session->currentConf.SetU16(S_CONFINFOEX::kConfCode + 2 * i, code[i]);
    session->myChannel = 2;
    session->chiefChannel = 5;
    std::wstring completed;
    question.browser.onDocumentComplete = [&](const std::wstring &url) { completed = url; };
    question.Navigate();
    const std::wstring url = L"http://host/q.asp?confcode=A%20B&auth=0";
    EXPECT_EQ(question.lastUrl, url);
    classlib::Variant journal;
    ASSERT_EQ(question.browser.host.Invoke(0x6000, DISPATCH_METHOD, {}, &journal), S_OK);
    EXPECT_EQ(classlib::DispValue(journal.Get()).AsString().value_or(L""), L"104: bstr \"" + url + L"\"\n");
    EXPECT_EQ(completed, url);
    EXPECT_EQ(question.browser.ReadyState(), 4);
    // The document's body as the stand-in reports it.
    question.browser.host.Invoke(0x6020, DISPATCH_METHOD,
                                 {classlib::DispArg::Long(640), classlib::DispArg::Long(900)});
    long width = 0, height = 0;
    ASSERT_EQ(question.browser.MeasureBody(width, height), classlib::CWebBrowser::BodyMeasure::Measured);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 900);
    // In player mode no page is loaded.
    session->playerMode = 1;
    question.lastUrl.clear();
    question.Navigate();
    EXPECT_EQ(question.lastUrl, L"");
    session->playerMode = 0;
    question.DestroyWindow();
}

} // namespace
