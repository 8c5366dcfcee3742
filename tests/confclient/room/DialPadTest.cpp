// The dial pad from its real template in the room frame: the number's grouping, keys given to
// the window through the client's own message routing, and the call requests (800, 810) seen
// as bytes on the stand-in server, including the page's call that the user must agree to.
#include "ConnectedRoomFixture.h"

#include "classlib/Wnd.h"
#include "net/wire/WireBytes.h"
#include "people/CallPadResourceIds.h"
#include "people/CallToHTerminal.h"
#include "people/PhoneNumber.h"
#include "shell/WindowMessages.h"
#include "TestSupport.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

using roomtest::ConnectedRoomFixture;

namespace {

TEST(PhoneNumber, GroupingAndKind) {
    const struct {
        const wchar_t *digits, *shown;
        bool phone;
    } rows[] = {
        {L"0212345678", L"02-1234-5678", true},
        {L"021234567", L"02-123-4567", true},
        {L"0312345678", L"031-234-5678", true},
        {L"01012345678", L"010-1234-5678", true},
        {L"12345678", L"1234-5678", true},
        {L"1234567", L"123-4567", true},
        {L"123", L"123", true},
        {L"02", L"02", true},
        {L"0212", L"02-12", true},
        {L"0212345", L"02-1234-5", true},
        {L"12*#", L"12*-#", true},
        {L"", L"", true},
        {L"10.0.0.1", L"10.0.0.1", false},
        {L"room@host", L"room@host", false},
        {L"1:2", L"1:2", false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(r.digits)));
        EXPECT_EQ(phonenumber::Group(r.digits), r.shown);
        EXPECT_EQ(phonenumber::IsPhoneNumber(r.digits), r.phone);
    }
    EXPECT_EQ(phonenumber::CallWord(true, true), 0x11u);
    EXPECT_EQ(phonenumber::CallWord(false, false), 3u);
}

class DialPad : public ConnectedRoomFixture {
protected:
    void SetUp() override {
        ConnectedRoomFixture::SetUp();
        CreateRoom();
        Connect();
        frame->EnableCallToTerminal(TRUE);
        ::SendMessageW(frame->m_hWnd, WM_ROOM_CALLDLG, 0, 0);
        ASSERT_NE(frame->callDlg, nullptr);
        pad = frame->callDlg;
        ASSERT_NE(pad->m_hWnd, nullptr);
        server.ClearReceived();
    }
    // A key as the client's loop gives it: the window's PreTranslateMessage first.
    void Key(WPARAM key) {
        MSG msg{};
        msg.hwnd = pad->m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        if (!classlib::AfxPreTranslateMessage(&msg))
            ::DispatchMessageW(&msg);
    }
    void Press(UINT id) { ::SendMessageW(pad->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void PressDigits(const wchar_t *digits) {
        for (const wchar_t *c = digits; *c; ++c)
            Press(IDC_CALLPAD_KEY0 + static_cast<UINT>(*c - L'0'));
    }
    // The next 800 as (call word, number), or an empty number when none came.
    std::pair<uint32_t, std::u16string> Call() {
        standin::ServerPacket p;
        if (!server.WaitForPacket(wire::CMD_PHONE_CALL, 1000, &p) || p.body.size() != 132)
            return {0, u""};
        return {wire::LoadLE32(p.body.data()), standin::TextField(p.body, 4, 64)};
    }
    std::wstring Display() { return WindowText(::GetDlgItem(pad->m_hWnd, IDC_CALLPAD_DISPLAY)); }
    // The control's own visibility (the room frame itself may be hidden in these tests).
    bool Shown(int id) {
        return (::GetWindowLongPtrW(::GetDlgItem(pad->m_hWnd, id), GWL_STYLE) & WS_VISIBLE) != 0;
    }

    CCallToHTerminal *pad = nullptr;
};

TEST_F(DialPad, KeysFillTheNumberUpToItsLimits) {
    for (int i = 0; i < 31; ++i)
        Key('1' + i % 9);
    EXPECT_EQ(pad->number.size(), 30u); // the 31st digit is not taken
    Key(VK_DELETE);
    EXPECT_EQ(Display(), L"");
    Key(VK_MULTIPLY);
    EXPECT_EQ(pad->number, L"."); // no call yet: the star key types a dot
    Key(VK_BACK);
    for (const wchar_t *c = L"0212345678"; *c; ++c)
        Key(*c);
    EXPECT_EQ(Display(), L"02-1234-5678");
    for (int i = 0; i < 10; ++i)
        Key(VK_OEM_PERIOD);
    EXPECT_EQ(pad->number, L"0212345678........");
    EXPECT_EQ(pad->number.size(), 18u); // '.' stops at 18 characters
    Key(VK_ESCAPE);                     // no call pending: nothing is sent and the pad stays
    EXPECT_TRUE(::IsWindow(pad->m_hWnd));
    EXPECT_EQ(server.CountOf(wire::CMD_PHONE_HANGUP), 0u);
}

TEST_F(DialPad, ButtonsDialAndHangUp) {
    PressDigits(L"0212345678");
    Press(IDC_CALLPAD_VOICE);
    const auto call = Call();
    EXPECT_EQ(call.first, 0x11u); // a phone number, voice
    EXPECT_EQ(call.second, u"0212345678");
    EXPECT_TRUE(pad->callPending);
    EXPECT_TRUE(Shown(IDC_CALLPAD_HANGUP));
    EXPECT_FALSE(Shown(IDC_CALLPAD_VOICE));
    Key(VK_MULTIPLY);
    EXPECT_EQ(pad->number.back(), L'*'); // while a call is pending the star key is a star
    Press(IDC_CALLPAD_VIDEO);            // a second request waits for the first to end
    Press(IDC_CALLPAD_HANGUP);
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_PHONE_HANGUP, 1000));
    EXPECT_EQ(server.CountOf(wire::CMD_PHONE_CALL), 1u);
    EXPECT_FALSE(pad->callPending);
    EXPECT_TRUE(Shown(IDC_CALLPAD_VOICE));

    Key(VK_DELETE);
    pad->number = L"10.0.0.1";
    server.ClearReceived();
    Press(IDC_CALLPAD_VIDEO);
    EXPECT_EQ(Call(), std::make_pair(3u, std::u16string(u"10.0.0.1"))); // a terminal, video
}

TEST_F(DialPad, ThePagesCallIsDialledOnlyWhenTheUserAgrees) {
    std::vector<std::wstring> questions;
    int answer = 2;
    pad->askUser = [&](const std::wstring &q) {
        questions.push_back(q);
        return answer;
    };
    pad->SetNumberAndDial(L"1", L"02-1234-5678");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find(L"02-1234-5678"), std::wstring::npos);
    EXPECT_EQ(Display(), L"02-1234-5678");
    EXPECT_FALSE(pad->callPending);
    answer = 1;
    pad->SetNumberAndDial(L"1", L"02-1234-5678");
    EXPECT_EQ(Call(), std::make_pair(1u, std::u16string(u"0212345678"))); // kind 1: video
    EXPECT_EQ(server.CountOf(wire::CMD_PHONE_CALL), 1u);
    pad->ResetCallState();
    server.ClearReceived();
    pad->SetNumberAndDial(L"2", L"0212345678");
    EXPECT_EQ(Call().first, 0x11u); // any other kind: voice
}

TEST_F(DialPad, ADocumentRoomTakesOnlyVoiceCallsToPhones) {
    session->roomType = 8;
    ASSERT_TRUE(session->IsDocumentRoom());
    PressDigits(L"0212345678");
    Press(IDC_CALLPAD_VIDEO);
    ASSERT_EQ(session->modalTexts.size(), 1u);
    EXPECT_EQ(session->modalTexts[0], session->LoadText(L"IDS_MSG_PHONE_NONINVITE"));
    Press(IDC_CALLPAD_VOICE);
    EXPECT_EQ(Call().first, 0x11u);
}

TEST_F(DialPad, CloseHangsUpAndTheFrameDestroysThePad) {
    PressDigits(L"123");
    Press(IDC_CALLPAD_VOICE);
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_PHONE_CALL, 1000));
    Press(IDC_CALLPAD_CLOSE);
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_PHONE_HANGUP, 1000));
    EXPECT_TRUE(PumpUntil([&] { return frame->callDlg == nullptr; }, 2000));
}

TEST_F(DialPad, ItsButtonsCarryTheirToolTips) {
    const HWND tip = testsupport::FindToolTipWithTool(::GetDlgItem(pad->m_hWnd, IDC_CALLPAD_BACKSPACE));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 4);
    for (const auto &[id, key] : {std::pair{IDC_CALLPAD_BACKSPACE, L"IDS_MSG_BACKSPACE"},
                                  std::pair{IDC_CALLPAD_HANGUP, L"IDS_MSG_HANGUP"},
                                  std::pair{IDC_CALLPAD_CLOSE, L"IDCT_BTN_ROOMCLOSE"},
                                  std::pair{IDC_CALLPAD_ADDNUMBER, L"IDS_MENU_ADDNUMBER"}}) {
        const std::wstring text =
            testsupport::ToolTipText(tip, ::GetDlgItem(pad->m_hWnd, static_cast<int>(id)));
        EXPECT_EQ(text, session->LoadText(key)) << id;
        EXPECT_FALSE(text.empty()) << id;
    }
}

} // namespace
