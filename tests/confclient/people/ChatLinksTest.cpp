// The room chat's presenter-request links in the real rich edit: the request's own texts become
// links, a peer's text with the same word does not, a trim of old lines between the request and
// the click still finds the request, and a click of no request shows nothing.
#include "NeighbourFixture.h"

#include "people/RoomTxtChatDlg.h"

#include <gtest/gtest.h>

using neighbourtest::NeighbourSession;

TEST(ChatLinks, PresenterRequestLinksSurviveTheTrimAndAnswerOnce) {
    ASSERT_NE(::LoadLibraryW(L"riched20.dll"), nullptr);
    NeighbourSession session;
    classlib::CDialog column(0);
    column.m_hWnd = session.window.Get();
    CRoomTxtChatDlg chat(&column);
    ASSERT_TRUE(chat.Create());
    for (int i = 0; i < 250; ++i)
        chat.AppendChatMessage(kChatPlain, L"line " + std::to_wstring(i), L"", 0);
    chat.AppendChatMessage(kChatPresenterRequest, L"Ann asks to present: Permit / Deny", L"", 0);
    uint32_t ranges[4] = {};
    chat.GetRequestLinkRanges(ranges, 5, L"");
    ASSERT_GT(ranges[0], 0u);
    EXPECT_EQ(ranges[1] - ranges[0], 6u);
    EXPECT_EQ(ranges[3] - ranges[2], 4u);
    chat.AddPresenterRequest(ranges[0], ranges[1], ranges[2], ranges[3], 21);
    EXPECT_TRUE(chat.IsLinkAt({static_cast<LONG>(ranges[0]), static_cast<LONG>(ranges[1])}));

    // A peer's line with the permit word stays plain text.
    chat.AppendChatMessage(kChatText, L"Permit me too", L"Bo", 0);
    const CHARRANGE typed = chat.FindLastOccurrence(L"Permit");
    EXPECT_GT(typed.cpMin, static_cast<LONG>(ranges[0]));
    EXPECT_FALSE(chat.IsLinkAt(typed));

    // Enough lines to trim the oldest 200: the request's ranges move back with its text.
    for (int i = 0; i < 800; ++i)
        chat.AppendChatMessage(kChatPlain, L"more " + std::to_wstring(i), L"", 0);
    ASSERT_EQ(chat.presenterRequests.size(), 1u);
    const uint32_t permitStart = chat.presenterRequests[0].permitStart;
    ASSERT_LT(permitStart, ranges[0]) << "the trim moved the request";
    EXPECT_TRUE(chat.IsLinkAt(
        {static_cast<LONG>(permitStart), static_cast<LONG>(chat.presenterRequests[0].permitEnd)}));

    // A deny at a position of no request shows nothing; the permit finds the moved request once.
    const std::wstring before = chat.chatText;
    chat.DenyPresenterRequest(ranges[2]);
    EXPECT_EQ(chat.chatText, before);
    chat.PermitPresenterRequest(permitStart);
    EXPECT_EQ(session.presenter, 21);
    EXPECT_TRUE(chat.presenterRequests.empty());
    EXPECT_FALSE(chat.IsLinkAt({static_cast<LONG>(permitStart), static_cast<LONG>(permitStart + 6)}));
    session.presenter = 0xFFFF;
    chat.PermitPresenterRequest(permitStart);
    EXPECT_EQ(session.presenter, 0xFFFF);
    chat.DestroyWindow();
}
