// The remote audio dialog from its template: replies fill it, each change sends the whole record
// as a set record, an unchanged slider sends nothing.
#include "RoomFixture.h"

#include "room/SettingDlgQuick.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include <vector>

namespace {

using roomtest::PaintSurface;
using roomtest::PictureColour;
using roomtest::RoomFixture;
using Record = CSettingDlg_Quck::Record;

// Builds the 13 values of a reply: 1 in front marks a reply, positions 4 and 5 hold the target low
// byte first (7 gives 7, 0), 6 and 7 the volumes 40 and 60, and 8 to 11 boost, talk, mute and
// video. The tests on sent records count on 40, 60 and the closing 12 coming back untouched.
Record Reply(uint8_t boost, uint8_t talk, uint8_t mute, uint8_t video, uint16_t target = 7) {
    return Record{
        1,    0,    3,     0, static_cast<uint8_t>(target), static_cast<uint8_t>(target >> 8), 40, 60, boost,
        talk, mute, video, 12};
}

// Holds one live dialog per test. What the dialog would send lands in sent through the relay hook,
// so a test feeds OnReply or a window message and then reads sent or the controls.
class RemoteAudioTest : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        dialog = new CSettingDlg_Quck(L"Bo Lind", nullptr);
        dialog->relay = [this](const Record &r) { sent.push_back(r); };
        // The dialog deletes itself with its window, so this hook must clear the pointer;
        // otherwise TearDown would call into a deleted object.
        dialog->onGone = [this] { dialog = nullptr; };
        ASSERT_TRUE(dialog->Create());
        // OnReply takes only records for this target, so it has to be set before a test passes in
        // a Reply, whose target is 7 by default.
        dialog->target = 7;
    }
    void TearDown() override {
        if (dialog)
            dialog->DestroyWindow(); // deletes itself
        RoomFixture::TearDown();
    }
    // The tooltip's text for a switch.
    std::wstring TipText(HWND tool) const {
        wchar_t text[128] = {};
        TTTOOLINFOW info{};
        // The V2 size leaves out the structure's last member. Common controls before version 6
        // refuse the full size, and the text would then stay empty.
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.hwnd = dialog->m_hWnd;
        // The tooltip finds a tool by the pair of owner window and id, and the id here is the
        // switch's window handle. If either differs, nothing is found and the text stays empty.
        info.uId = reinterpret_cast<UINT_PTR>(tool);
        info.lpszText = text;
        ::SendMessageW(dialog->toolTip.m_hWnd, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&info));
        return text;
    }
    // An id the dialog does not have also reads as disabled, because IsWindowEnabled gives FALSE
    // for a null window.
    bool Enabled(UINT id) const {
        return ::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, static_cast<int>(id))) != FALSE;
    }
    CSettingDlg_Quck *dialog = nullptr;
    std::vector<Record> sent;
};

// The rows run in order on one dialog and build on each other: the last row expects mute still
// checked only because the row before set it with 2. In a reply, talk 2 checks the switch, 3
// leaves it enabled but unchecked, and 1 disables it.
TEST_F(RemoteAudioTest, RepliesFillTheDialog) {
    EXPECT_FALSE(Enabled(IDC_RA_SPEAKER));
    EXPECT_FALSE(dialog->talkSwitch.IsEnabled());
    struct Row {
        const char *name;
        Record reply;
        bool taken, speaker, mic, talkEnabled, talkChecked, muteChecked, boost, rate;
    } rows[] = {
        {"another target", Reply(2, 2, 2, 2, 8), false, false, false, false, false, false, false, false},
        {"talk 1: no voice", Reply(0, 1, 3, 0), true, true, false, false, false, false, false, false},
        {"talking, muted, video sent", Reply(2, 2, 2, 2), true, true, true, true, true, true, true, true},
        {"mute 0 leaves the speaker as it was", Reply(3, 3, 0, 3), true, true, true, true, false, true, true,
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(dialog->OnReply(row.reply) != FALSE, row.taken);
        EXPECT_EQ(Enabled(IDC_RA_SPEAKER), row.speaker);
        EXPECT_EQ(Enabled(IDC_RA_MIC), row.mic);
        EXPECT_EQ(dialog->talkSwitch.IsEnabled() != FALSE, row.talkEnabled);
        EXPECT_EQ(dialog->talkSwitch.GetCheck() == BST_CHECKED, row.talkChecked);
        EXPECT_EQ(dialog->muteSwitch.GetCheck() == BST_CHECKED, row.muteChecked);
        EXPECT_EQ(dialog->boostCheck.IsEnabled() != FALSE, row.boost);
        EXPECT_EQ(Enabled(IDC_RA_RATE), row.rate);
    }
    // Filling the controls from a reply must not count as a user's change, or each reply would be
    // answered with a set record.
    EXPECT_TRUE(sent.empty());
}

// In a document room the video section stays disabled whatever the reply says.
TEST_F(RemoteAudioTest, DocumentRoomKeepsTheVideoSectionDisabled) {
    session->roomType = 8;
    ASSERT_TRUE(session->IsDocumentRoom());
    // Video 2 enables the rate box in an ordinary room, as the table above shows, so only the room
    // type can keep it disabled here.
    dialog->OnReply(Reply(2, 2, 3, 2));
    EXPECT_FALSE(Enabled(IDC_RA_RATE));
}

// The dialog keeps the last reply as its record, writes each change into it and sends it with 2 in
// front. Changes therefore add up: talk goes 2 to 3, then the microphone 40 to 55, then video 2 to
// 3, and the last record carries all three.
TEST_F(RemoteAudioTest, ChangesSendTheWholeRecordAsKindTwo) {
    dialog->OnReply(Reply(3, 2, 3, 2));
    // The test sets the check first and then sends the click notification itself, since the
    // handler takes the new state from the control.
    dialog->talkSwitch.SetCheck(BST_UNCHECKED);
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_RA_TALK, BN_CLICKED), 0);
    dialog->micSlider.SetPos(55);
    ::SendMessageW(dialog->m_hWnd, CBitmapSlider::kMsgMoved, IDC_RA_MIC, 55);
    ::SendMessageW(dialog->m_hWnd, CBitmapSlider::kMsgMoved, IDC_RA_MIC, 55); // unchanged: nothing
    dialog->videoStopCheck.SetCheck(BST_CHECKED);
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_RA_VIDEOSTOP, BN_CLICKED), 0);
    // Four notifications give three records, because the second move to 55 matches what the record
    // already holds.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (Record{2, 0, 3, 0, 7, 0, 40, 60, 3, 3, 3, 2, 12}));
    EXPECT_EQ(sent[1], (Record{2, 0, 3, 0, 7, 0, 55, 60, 3, 3, 3, 2, 12}));
    EXPECT_EQ(sent[2], (Record{2, 0, 3, 0, 7, 0, 55, 60, 3, 3, 3, 3, 12}));
}

// The dialog paints its title bar from the three pictures, a light grey body, a blue-grey border
// and the grey frames of its two sections; without the video section its frame is not drawn.
TEST_F(RemoteAudioTest, TheDialogIsPaintedFromItsPicturesAndFrames) {
    RECT client{};
    ::GetClientRect(dialog->m_hWnd, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 262);
    for (bool videoHidden : {false, true}) {
        SCOPED_TRACE(videoHidden);
        // Bit 12 of the first option word hides the video section. The dialog already exists when
        // it is set, so painting has to follow the session's current options.
        session->confOption.SetU32(0, videoHidden ? 1u << 12 : 0u);
        // A new surface for each round keeps the frame drawn in the first round from showing
        // through in the second.
        PaintSurface surface(client.right, client.bottom);
        dialog->Paint(surface.Dc());
        EXPECT_EQ(surface.At(2, 3), PictureColour(10923, 2, 3));
        EXPECT_EQ(surface.At(5, 240), RGB(246, 246, 246));
        EXPECT_EQ(surface.At(0, 240), RGB(112, 129, 161));
        EXPECT_EQ(surface.At(client.right - 1, 240), RGB(112, 129, 161));
        // The audio frame's left side and bottom, the separator between speaker and microphone.
        EXPECT_EQ(surface.At(13, 80), RGB(210, 210, 210));
        EXPECT_EQ(surface.At(200, 110), RGB(210, 210, 210));
        EXPECT_EQ(surface.At(125, 75), RGB(210, 210, 210));
        // The audio frame stops where its header's text ends, plus 35.
        EXPECT_EQ(surface.At(dialog->audioHeaderRect.right + 40, 44), RGB(210, 210, 210));
        EXPECT_EQ(surface.At(17, 44), RGB(210, 210, 210));
        // The gap reaches 35 past the header text: 30 past it is still body colour, while 40 past
        // it is frame again.
        EXPECT_EQ(surface.At(dialog->audioHeaderRect.right + 30, 44), RGB(246, 246, 246));
        EXPECT_EQ(surface.At(13, 170), videoHidden ? RGB(246, 246, 246) : RGB(210, 210, 210));
    }
}

// The tips name what a click would do, not the present state: while talking the tip offers to
// stop, while not muted it offers to mute. A click on mute changes its tip at once, without
// waiting for a reply.
TEST_F(RemoteAudioTest, CaptionFontsAndSwitchTipsFollowTheReplies) {
    LOGFONTW font{};
    const HWND caption = ::GetDlgItem(dialog->m_hWnd, IDC_RA_CAPTION);
    // WM_GETFONT gives null for a control without a font of its own; GetObjectW then returns 0 and
    // the test stops before reading an empty weight.
    ASSERT_NE(
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(caption, WM_GETFONT, 0, 0)), sizeof font, &font), 0);
    EXPECT_EQ(font.lfWeight, 600);
    EXPECT_EQ(RoomFixture::WindowText(caption), L"Bo Lind");
    const std::wstring talkOn = session->LoadText(L"IDCT_CHECK_TALKON");
    EXPECT_EQ(TipText(dialog->talkSwitch.m_hWnd), talkOn);
    EXPECT_EQ(TipText(dialog->muteSwitch.m_hWnd), talkOn);
    dialog->OnReply(Reply(3, 2, 3, 2)); // talking, not muted
    EXPECT_EQ(TipText(dialog->talkSwitch.m_hWnd), session->LoadText(L"IDCT_CHECK_TALKOFF"));
    EXPECT_EQ(TipText(dialog->muteSwitch.m_hWnd), session->LoadText(L"IDCT_CHECK_MUTEON"));
    dialog->muteSwitch.SetCheck(BST_CHECKED);
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_RA_MUTE, BN_CLICKED), 0);
    EXPECT_EQ(TipText(dialog->muteSwitch.m_hWnd), session->LoadText(L"IDCT_CHECK_MUTEOFF"));
}

} // namespace

namespace {

// A check button's width: its text and room for the image, never past the limit.
TEST(RemoteAudioLook, CheckButtonWidthsFollowTheirCaptions) {
    // Western captions get 38 added and others 28, then the limit cuts the sum: 97 + 38 = 135 fits
    // in 136, 99 + 38 = 137 is cut to 136, and 300 + 28 = 328 stays under 330.
    struct Row {
        int text;
        bool western;
        int limit, width;
    } rows[] = {{50, true, 136, 88},  {50, false, 136, 78},  {98, true, 136, 136},
                {99, true, 136, 136}, {97, true, 136, 135},  {108, false, 136, 136},
                {0, false, 330, 28},  {300, true, 330, 330}, {300, false, 330, 328}};
    for (const Row &row : rows)
        EXPECT_EQ(CSettingDlg_Quck::CheckCaptionWidth(row.text, row.western, row.limit), row.width)
            << row.text << (row.western ? " western" : "");
}

// The dialog sizes its two check buttons by their captions, at most 136 and 330 wide.
TEST_F(RemoteAudioTest, CheckButtonsAreAsWideAsTheirCaptions) {
    struct Row {
        CBitmapCheckButton *check;
        UINT id;
        int limit;
    } rows[] = {{&dialog->boostCheck, IDC_RA_BOOST, 136}, {&dialog->videoStopCheck, IDC_RA_VIDEOSTOP, 330}};
    for (const Row &row : rows) {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(dialog->m_hWnd, static_cast<int>(row.id)), &r);
        // The text width depends on the fonts of the machine, so the expected width is computed
        // from the measured one rather than written as a number.
        const int text = row.check->MeasureCaptionWidth();
        // A failed measurement of 0 would still give a matching width of 28 below, so it has to be
        // ruled out first.
        EXPECT_GT(text, 0) << row.id;
        EXPECT_EQ(r.right - r.left, CSettingDlg_Quck::CheckCaptionWidth(text, false, row.limit)) << row.id;
    }
}

} // namespace
