// End to end: the real Velmora.exe as the chief of its own room with a scripted participant.
// Banishing him from the list's menu after the confirmation box puts 400 on the server; the
// remote audio item opens the quick audio dialog, which the participant's reply fills and whose
// change goes out as a set record (534 kind 2); the record button asks for the file in the save
// dialog and records there, announcing the start and the end with 490.
#include "ParticipantRoomFixture.h"

#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <vector>

namespace {
using namespace people_e2e;

constexpr UINT kBanish = 32773, kRemoteAudio = 32907;
constexpr int kRecordButton = 1149, kMaximizeButton = 1410;
constexpr int kBoxMessage = 1046;
constexpr int kAudioCaption = 1010, kTalkSwitch = 1029, kMicSlider = 1342, kBoostCheck = 1196;

class ChiefActions : public ParticipantActions {
protected:
    // The participant's row selected by keys, as a user would, then the list's command.
    void CommandOnPeerRow(UINT command) {
        ::PostMessageW(list, WM_KEYDOWN, VK_END, 0);
        ASSERT_TRUE(page.WaitFor(
            [&] { return ::SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED) == 1; }, kTimeout));
        ::PostMessageW(::GetParent(list), WM_COMMAND, command, 0);
    }
    uint16_t OwnChannel() const { return rooms.Snapshot().at(0).chiefChannel; }
    // The client's save dialog: the top-level window around a file name box (1148 or 1152).
    HWND SaveDialog() const {
        for (const int id : {1148, 1152})
            if (const HWND box = ClientProcess::FindControl(client.Id(), id)) {
                const HWND top = ::GetAncestor(box, GA_ROOT);
                if (top != main && ::IsWindowVisible(top))
                    return top;
            }
        return nullptr;
    }
    bool ChooseInSaveDialog(const std::wstring &path) {
        return ClientProcess::ChooseInFileDialog(
            [this] { return SaveDialog(); }, path,
            [this](const std::function<bool()> &condition, DWORD ms) { return page.WaitFor(condition, ms); },
            kTimeout);
    }
};

TEST_F(ChiefActions, BanishingFromTheListAsksAndSendsTheParticipantsChannel) {
    EnterRoomWithParticipant();
    if (HasFatalFailure())
        return;
    CommandOnPeerRow(kBanish);
    // The skinned box's message (1046) wraps the question over its lines.
    HWND message = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            message = ClientProcess::FindWindowOf(client.Id(), L"", L"Do you want to send");
            return message && ::GetDlgCtrlID(message) == kBoxMessage;
        },
        kTimeout))
        << Log();
    std::wstring question; // the words of the lines, one blank between them
    for (const wchar_t c : ClientProcess::WindowText(message))
        if (!std::iswspace(c))
            question += c;
        else if (!question.empty() && question.back() != L' ')
            question += L' ';
    if (!question.empty() && question.back() == L' ')
        question.pop_back();
    EXPECT_EQ(question, L"Do you want to send Bo Lind out of the conference?");
    const HWND box = ::GetAncestor(message, GA_ROOT);
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_BANISH), 0u); // nothing before the answer
    ::PostMessageW(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    standin::ServerPacket banish;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_BANISH, kTimeout, &banish)) << Log();
    ASSERT_EQ(banish.body.size(), 152u);
    EXPECT_EQ(wire::LoadLE16(banish.body.data() + 12), peerChannel);
    EXPECT_EQ(wire::LoadLE16(banish.body.data() + 14), kPeer);
    EXPECT_EQ(wire::LoadLE16(banish.body.data() + 16), roomIndex);
}

TEST_F(ChiefActions, TheRemoteAudioDialogShowsTheReplyAndSendsTheChange) {
    EnterRoomWithParticipant();
    if (HasFatalFailure())
        return;
    CommandOnPeerRow(kRemoteAudio);
    standin::ServerPacket request;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_REMOTESETTING, kTimeout, &request)) << Log();
    ASSERT_EQ(request.body.size(), 13u);
    EXPECT_EQ(wire::LoadLE16(request.body.data()), 0u); // a request
    EXPECT_EQ(wire::LoadLE16(request.body.data() + 4), kPeer);
    EXPECT_EQ(std::vector<uint8_t>(request.body.begin() + 6, request.body.end()), std::vector<uint8_t>(7, 0));
    HWND dialog = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            const HWND mic = FindControl(client.Id(), kMicSlider, kAudioCaption);
            dialog = mic ? ::GetParent(mic) : nullptr;
            return dialog && ::IsWindowVisible(dialog);
        },
        kTimeout))
        << Log();
    EXPECT_EQ(ClientProcess::WindowText(::GetDlgItem(dialog, kAudioCaption)), L"Bo Lind");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, kTalkSwitch))); // until the reply
    // The participant's reply: mic 40, speaker 60, boost off, talking, not muted, video at 12.
    std::vector<uint8_t> reply = request.body;
    wire::StoreLE16(reply.data(), 1);
    const uint8_t values[] = {40, 60, 3, 2, 3, 2, 12};
    std::copy(std::begin(values), std::end(values), reply.begin() + 6);
    ASSERT_TRUE(server.Send(wire::INFO_CONF_REMOTESETTING, reply));
    ASSERT_TRUE(
        page.WaitFor([&] { return ::IsWindowEnabled(::GetDlgItem(dialog, kBoostCheck)) != FALSE; }, kTimeout))
        << Log();
    ::PostMessageW(::GetDlgItem(dialog, kBoostCheck), BM_CLICK, 0, 0);
    ASSERT_TRUE(page.WaitFor([&] { return server.CountOf(wire::CMD_CONF_REMOTESETTING) == 2; }, kTimeout))
        << Log();
    const std::vector<standin::ServerPacket> all = server.Received();
    const auto set = std::find_if(all.rbegin(), all.rend(), [](const standin::ServerPacket &p) {
        return p.code == wire::CMD_CONF_REMOTESETTING;
    });
    ASSERT_EQ(set->body.size(), 13u);
    std::vector<uint8_t> expected = reply;
    wire::StoreLE16(expected.data(), 2);
    expected[8] = 2; // boost on; every other value as the reply gave it
    EXPECT_EQ(set->body, expected);
}

TEST_F(ChiefActions, TheRecordButtonRecordsToTheFileChosenInTheSaveDialog) {
    testsupport::TempFolder saved, chosen;
    testsupport::RegistryValueGuard savePath{HKEY_CURRENT_USER, ClientProcess::kAppKey, L"SavePath"};
    testsupport::RegistryValueGuard filterIndex{HKEY_CURRENT_USER, ClientProcess::kAppKey,
                                                L"RecordFilterIndex"};
    WriteRegString(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"SavePath", saved.Path().c_str());
    WriteRegDword(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"RecordFilterIndex", 1);
    EnterRoomWithParticipant();
    if (HasFatalFailure())
        return;
    const HWND record = FindControl(client.Id(), kRecordButton, kMaximizeButton);
    ASSERT_NE(record, nullptr);
    const HWND bar = ::GetParent(record);
    ::PostMessageW(bar, WM_COMMAND, kRecordButton, 0);
    const std::wstring file = chosen.File(L"meeting.vl");
    ASSERT_TRUE(ChooseInSaveDialog(file)) << Log();
    standin::ServerPacket start;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_RECORD, kTimeout, &start)) << Log();
    ASSERT_EQ(start.body.size(), 3u);
    EXPECT_EQ(start.body[0], 1);
    EXPECT_EQ(wire::LoadLE16(start.body.data() + 1), OwnChannel());
    EXPECT_NE(::GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(page.WaitFor(
        [&] {
            return Log().find("[CMD_CONF_RECORD] Recording the conference to meeting.vl.") !=
                   std::string::npos;
        },
        kTimeout));

    ::PostMessageW(bar, WM_COMMAND, kRecordButton, 0); // a second press ends the recording
    ASSERT_TRUE(page.WaitFor([&] { return server.CountOf(wire::CMD_CONF_RECORD) == 2; }, kTimeout)) << Log();
    const std::vector<standin::ServerPacket> all = server.Received();
    const auto stop = std::find_if(all.rbegin(), all.rend(), [](const standin::ServerPacket &p) {
        return p.code == wire::CMD_CONF_RECORD;
    });
    ASSERT_EQ(stop->body.size(), 3u);
    EXPECT_EQ(stop->body[0], 0);
    EXPECT_TRUE(page.WaitFor(
        [&] { return Log().find("The recording meeting.vl has been saved.") != std::string::npos; },
        kTimeout));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
    EXPECT_GT(data.nFileSizeLow, 0u);
    EXPECT_EQ(::GetFileAttributesW(saved.File(L"meeting.vl").c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace
