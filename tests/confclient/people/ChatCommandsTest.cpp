// The chat's slash commands typed as the user types them (SendChatText on the real chat pane from
// its template): what they change in the session and what they show, and that none of them
// shows the typed line.
#include "NeighbourFixture.h"

#include "media/SVideoDlg.h"
#include "people/ChatCommands.h"
#include "people/PeopleResourceIds.h"
#include "people/RoomTxtChatDlg.h"

#include <gtest/gtest.h>

using neighbourtest::ItemText;
using neighbourtest::NeighbourSession;

namespace {

// The mask is applied after the shift, so callers pass it unshifted, as wide as the field: word
// 32, shift 18, mask 0xF reads bits 18 to 21.
uint32_t Bits(const IConfDlg &s, size_t word, unsigned shift, uint32_t mask) {
    return (s.confOption.U32(word) >> shift) & mask;
}

// Declaration order matters: members are destroyed in reverse, so the chat goes before the column
// it was built on, and the session, whose window and video pointer the others use, goes last.
class ChatCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The column borrows the session's window handle, and must have it before chat.Create()
        // because it is the chat's parent.
        column.m_hWnd = session.window.Get();
        session.localUser.userLevel = 2;
        session.localUser.serverAddress = L"10.1.2.3";
        session.localUser.port = 9000;
        session.localUser.userIndex = 7;
        session.roomIndex = 4;
        session.myChannel = 3;
        session.rightFlag12 = 1;
        session.myVideo = &ownVideo; // never created: it keeps the profile it is given
        ASSERT_TRUE(chat.Create());
    }
    // The session drops its pointer to ownVideo before that member is destroyed, and the chat's
    // window goes while its parent column still has a handle.
    void TearDown() override {
        session.myVideo = nullptr;
        chat.DestroyWindow();
        column.m_hWnd = nullptr;
    }
    std::wstring Output() const { return ItemText(chat.m_hWnd, IDC_CHAT_OUTPUT); }

    NeighbourSession session;
    classlib::CDialog column{0};
    CSVideoDlg ownVideo{0, nullptr};
    CRoomTxtChatDlg chat{&column};
};

TEST_F(ChatCommands, ShareSettingsAreClampedStoredAndToldToTheSharerAsClampedNumbers) {
    // A bare command stores a default (6 for /jq, 3 for /MF), while text without a number, as in
    // /JQabc, stores 0. Numbers outside the range land on the nearest end, even one too big for 32
    // bits. The /MF field holds tens of frames, so 9 is stored as 6 and told as 60.
    struct Case {
        const wchar_t *text;
        unsigned shift;
        uint32_t mask, want;
        UINT sharerCommand;
        const wchar_t *sharerLine;
    } cases[] = {
        {L"/jq", 18, 0xF, 6, 2004, L"-qualitylevel 6"},
        {L"/JQ", 18, 0xF, 6, 2004, L"-qualitylevel 6"},
        {L"/JQ 12", 18, 0xF, 9, 2004, L"-qualitylevel 9"},
        {L"/JQ 4", 18, 0xF, 4, 2004, L"-qualitylevel 4"},
        {L"/JQabc", 18, 0xF, 0, 2004, L"-qualitylevel 0"},
        {L"/JQ -3", 18, 0xF, 0, 2004, L"-qualitylevel 0"},
        {L"/JQ 99999999999999", 18, 0xF, 9, 2004, L"-qualitylevel 9"},
        {L"/MF", 22, 0x7, 3, 2003, L"-updatefps 30"},
        {L"/MF 9", 22, 0x7, 6, 2003, L"-updatefps 60"},
        {L"/mf 2", 22, 0x7, 2, 2003, L"-updatefps 20"},
        {L"/COLOR 1", 25, 0x3, 1, 2005, L"-color 256"},
        {L"/color 7", 25, 0x3, 2, 2005, L"-color 64"},
        {L"/ColorFull", 25, 0x3, 0, 2005, L"-color full"},
    };
    const std::wstring before = Output();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // Every other bit of the word survives.
        session.confOption.SetU32(32, 0xFFFFFFFFu);
        chat.SendChatText(c.text);
        EXPECT_EQ(Bits(session, 32, c.shift, c.mask), c.want);
        // Filling the field with ones again must restore the whole word. /JQ 12 stores 9 and
        // leaves 0xFFE7FFFF; or-ing 0xF << 18 gives 0xFFFFFFFF only if no bit outside the field
        // was cleared.
        EXPECT_EQ(session.confOption.U32(32) | (c.mask << c.shift), 0xFFFFFFFFu);
        EXPECT_EQ(session.SharerCommandLine(c.sharerCommand, 0xFFFF, 0xFFFF), c.sharerLine);
    }
    EXPECT_EQ(Output(), before) << "the commands show nothing";
}

TEST_F(ChatCommands, BitrateIsHeldWithinItsRangeAndGoesToTheOwnSender) {
    session.framerate = 10;
    chat.SendChatText(L"/bitrate 9000");
    EXPECT_EQ(ownVideo.currentKbps, 5000);
    chat.SendChatText(L"/BITRATE 1200");
    EXPECT_EQ(ownVideo.currentKbps, 1200);
    // Alone and negative both ask for 0: the sender's own rule for the frame rate.
    chat.SendChatText(L"/bitrate");
    // The automatic rate is recorded, not spelled out, and must differ from 1200 or the comparison
    // after -5 would prove nothing.
    const uint16_t automatic = ownVideo.currentKbps;
    EXPECT_NE(automatic, 1200);
    // Back to 1200 first, so that a -5 which was simply ignored would fail the check below.
    chat.SendChatText(L"/bitrate 1200");
    chat.SendChatText(L"/bitrate -5");
    EXPECT_EQ(ownVideo.currentKbps, automatic);
    EXPECT_EQ(session.framerate, 10);
}

TEST_F(ChatCommands, ReportsAndStoredValues) {
    chat.SendChatText(L"/state");
    EXPECT_NE(Output().find(L"*State"), std::wstring::npos);
    EXPECT_NE(Output().find(L"10.1.2.3, 9000, RoomIndex:4, UserIndex:7, Channel:3"), std::wstring::npos)
        << testing::PrintToString(Output());

    chat.SendChatText(L"/codec 3");
    EXPECT_NE(Output().find(L"Codec Option : speed=3;crf=;"), std::wstring::npos);
    EXPECT_EQ(session.codecOption, L"speed=3;crf=;");
    // A second field of 0 drops the crf part altogether, whereas a missing one, as in /codec 3
    // above, leaves it empty.
    chat.SendChatText(L"/codec 3,0");
    EXPECT_EQ(session.codecOption, L"speed=3;");
    chat.SendChatText(L"/codec 5,%s%n");
    EXPECT_EQ(session.codecOption, L"speed=5;crf=%s%n;") << "shown and kept as typed, never a format";
    // The overlong first field is cut to its limit, yet the field after the comma is still read.
    chat.SendChatText(L"/codec " + std::wstring(500, L'9') + L",1");
    EXPECT_EQ(session.codecOption, L"speed=" + std::wstring(chatcommands::kMaxCodecField, L'9') + L";crf=1;");
    const std::wstring codecShown = Output();
    chat.SendChatText(L"/codec");
    EXPECT_EQ(session.codecOption, L"speed=" + std::wstring(chatcommands::kMaxCodecField, L'9') + L";crf=1;")
        << "alone it does nothing";
    EXPECT_EQ(Output(), codecShown);

    // Both words start at zero, so the bits read below can come only from the commands.
    session.confOption.SetU32(32, 0);
    session.confOption.SetU32(24, 0);
    chat.SendChatText(L"/dsprofile 2");
    EXPECT_EQ(Bits(session, 32, 28, 7), 2u);
    chat.SendChatText(L"/dsprofile 5");
    EXPECT_EQ(Bits(session, 32, 28, 7), 2u) << "5 changes nothing";
    chat.SendChatText(L"/dsprofile");
    EXPECT_EQ(Bits(session, 32, 28, 7), 0u);
    chat.SendChatText(L"/wmv 13 1");
    EXPECT_EQ(Bits(session, 24, 14, 0xF), 13u) << "the second field";
    // 18 is binary 10010, whose low four bits give 2: this value is masked, not clamped as /JQ's
    // is.
    chat.SendChatText(L"/wmv 18");
    EXPECT_EQ(Bits(session, 24, 14, 0xF), 2u) << "its low 4 bits";
    chat.SendChatText(L"/wmv");
    EXPECT_EQ(Bits(session, 24, 14, 0xF), 0u);
    EXPECT_EQ(Output(), codecShown) << "these show nothing";

    // A document room (type 8) has no own video to report.
    session.roomType = 8;
    chat.SendChatText(L"/profile");
    chat.SendChatText(L"/video");
    EXPECT_EQ(Output(), codecShown);
    session.roomType = 1;
    chat.SendChatText(L"/profile");
    EXPECT_NE(Output().find(L"*Profile Info"), std::wstring::npos);
    EXPECT_NE(Output().find(L"CaptureSize:320x240"), std::wstring::npos);
}

TEST_F(ChatCommands, TimeStampsToggleAndObserversNeitherRunNorSend) {
    chat.SendChatText(L"/time");
    chat.SendChatText(L"one");
    chat.SendChatText(L"/time");
    chat.SendChatText(L"two");
    const std::wstring shown = Output();
    EXPECT_EQ(shown.find(L"/time"), std::wstring::npos) << "the typed command is never shown";
    // The match starts at the ">", so with a stamp one - 1 is the blank, one - 2 and one - 3 the
    // seconds, and one - 4 the colon before them.
    const size_t one = shown.find(L"> one");
    const size_t two = shown.find(L"> two");
    ASSERT_NE(one, std::wstring::npos);
    ASSERT_NE(two, std::wstring::npos);
    // "<name>  hh:mm:ss > one" with the stamp, "<name> > two" without.
    EXPECT_EQ(shown[one - 1], L' ');
    EXPECT_EQ(shown[one - 4], L':');
    // The last colon before "two" is the same one as before "one", so the second line added none
    // and carries no stamp.
    EXPECT_EQ(shown.substr(0, two).rfind(L':'), shown.substr(0, one).rfind(L':'));

    session.localUser.userLevel = 4; // an observer
    EXPECT_FALSE(CRoomTxtChatDlg::IsChatCommand(L"/state"));
    chat.SendChatText(L"/state");
    EXPECT_EQ(Output(), shown);
}

} // namespace
