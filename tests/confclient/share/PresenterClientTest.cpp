// Through the real program, as chief and as participant: a room type with too few seats is
// refused on screen and never asked of the server; a participant of a room whose presenter is
// chosen by the chairman asks for the role with the presenter button.
#include "PresentClientFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace presentclient;

constexpr uint16_t kCmdPresenterRequest = 550, kCmdSetPresenter = 553;
constexpr int kPresenterButton = 1362;
constexpr UINT kFourVideosCommand = 32829;
// A user level without the control right of its own: only the chair gives it.
constexpr uint16_t kParticipantLevel = 2;
// The skinned message box's text, which the box wraps into lines.
constexpr int kMessageText = 1046;
// Its words, one space apart.
std::wstring Unwrapped(const std::wstring &text) {
    std::wstring words;
    std::wistringstream in(text);
    for (std::wstring word; in >> word;)
        words += (words.empty() ? L"" : L" ") + word;
    return words;
}
// The stand-in library's text of the refusal.
constexpr wchar_t kTooFewSeats[] = L"There are more participants than this room type seats.";

TEST_F(PresentClient, ARoomTypeWithTooFewSeatsIsRefusedOnScreen) {
    // Four videos seat one; the room holds the client and Bo Lind.
    SetRoomOptions({{4, 1}}, 0);
    EnterRoom();
    if (HasFatalFailure())
        return;
    server.ClearReceived();
    ::PostMessageW(bar, WM_COMMAND, kFourVideosCommand, 0);
    HWND message = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            message = ClientProcess::FindControl(client.Id(), kMessageText);
            return message && ::IsWindowVisible(message) &&
                   Unwrapped(ClientProcess::WindowText(message)) == kTooFewSeats;
        },
        kTimeout))
        << Log();
    EXPECT_FALSE(server.WaitForPacket(kCmdConfType, 300)) << "a refused type is never asked of the server";
    // The box is modal: the client goes on once it is answered.
    const HWND box = ::GetAncestor(message, GA_ROOT);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(page.WaitFor([&] { return !::IsWindow(box); }, kTimeout));
}

TEST_F(PresentClient, AParticipantAsksTheChairmanToPresent) {
    SetRoomOptions({}, 1);
    lobby.SetOwnUser(1, kParticipantLevel);
    EnterRoom();
    if (HasFatalFailure())
        return;
    const HWND button = ClientProcess::FindControl(client.Id(), kPresenterButton);
    ASSERT_NE(button, nullptr);
    // The chief never asks: the button is off while the client holds the chair.
    ASSERT_TRUE(page.WaitFor([&] { return !::IsWindowEnabled(button); }, kTimeout)) << Log();
    // Bo Lind takes the chair: the client is an ordinary participant now.
    ASSERT_TRUE(rooms.SetChief(roomIndex, peerChannel));
    ASSERT_TRUE(page.WaitFor([&] { return ::IsWindowEnabled(button) != FALSE; }, kTimeout)) << Log();
    server.ClearReceived();
    DWORD_PTR ignored = 0;
    ASSERT_NE(::SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kTimeout, &ignored), 0);
    standin::ServerPacket request;
    ASSERT_TRUE(server.WaitForPacket(kCmdPresenterRequest, kTimeout, &request)) << Log();
    ASSERT_EQ(request.body.size(), 6u);
    EXPECT_EQ(wire::LoadLE16(request.body.data()), ownIndex);
    EXPECT_EQ(request.body[2] & 1, 0) << "a request, not a grant";
    EXPECT_EQ(server.CountOf(kCmdSetPresenter), 0u) << "mode 1 never takes the role itself";
    // The request waits for the chairman: the button stays off meanwhile.
    EXPECT_TRUE(page.WaitFor([&] { return !::IsWindowEnabled(button); }, kTimeout));
}

} // namespace
