// Through the real program: Velmora.exe with the stand-in camera, video control and codecs opens
// a room from its page on the stand-in server, a participant joins, and the server receives the
// own camera as 2010 packets that the stand-in decoder joins into whole frames, a key frame
// first, with the frame rate and bit rate the room's rule gives; a phone terminal joining adds
// the 176 x 144 sub-stream as 2020; the video-stop command of the "SVideo" window tells the server
// (470) and the frames after it are the flat still picture. The other way round, the server sends
// stand-in encoded 2010 packets of participants: each pane's receive control counts the frames
// it decoded, and filtered and malformed packets are dropped.
#include "ClientFixture.h"
#include "Lobby.h"
#include "Rooms.h"

#include "../media/StandinVideoPackets.h"
#include "media/SVideoDlg.h"
#include "net/wire/WireBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeout = 30000;
constexpr uint16_t kMainVideo = 2010, kSubVideo = 2020, kCamInfo = 470;
constexpr UINT kReceiveControl = 1012;

// The stand-in codec's packet header (its README): RTP-shaped, then its own fields.
struct CodecPacket {
    uint8_t payloadType = 0;
    uint32_t frame = 0;
    uint16_t index = 0, count = 0;
    bool key = false;
    uint32_t fps = 0, bitRate = 0;
    uint16_t initWidth = 0, initHeight = 0, width = 0, height = 0;
    std::vector<uint8_t> payload;
};

std::optional<CodecPacket> ReadCodecPacket(const std::vector<uint8_t> &b) {
    if (b.size() < 40 || b[0] != 0x80)
        return std::nullopt;
    CodecPacket p;
    p.payloadType = b[1] & 0x7F;
    p.frame = wire::LoadLE32(b.data() + 12);
    p.index = wire::LoadLE16(b.data() + 16);
    p.count = wire::LoadLE16(b.data() + 18);
    p.key = b[20] == 1;
    p.fps = wire::LoadLE32(b.data() + 24);
    p.bitRate = wire::LoadLE32(b.data() + 28);
    p.initWidth = wire::LoadLE16(b.data() + 32);
    p.initHeight = wire::LoadLE16(b.data() + 34);
    p.width = wire::LoadLE16(b.data() + 36);
    p.height = wire::LoadLE16(b.data() + 38);
    p.payload.assign(b.begin() + 40, b.end());
    return p;
}

// Whole frames of one stream: every packet of a frame, in order, from its first.
struct Frame {
    CodecPacket head;
    std::vector<uint8_t> payload;
};

std::vector<Frame> JoinFrames(const std::vector<CodecPacket> &packets) {
    std::vector<Frame> frames;
    std::optional<Frame> building;
    uint16_t next = 0;
    for (const CodecPacket &p : packets) {
        if (p.index == 0) {
            building = Frame{p, {}};
            next = 0;
        }
        if (!building || p.frame != building->head.frame || p.index != next) {
            building.reset();
            continue;
        }
        building->payload.insert(building->payload.end(), p.payload.begin(), p.payload.end());
        if (++next == p.count) {
            frames.push_back(*building);
            building.reset();
        }
    }
    return frames;
}

std::wstring TextOf(HWND w) {
    wchar_t text[64] = {};
    ::GetWindowTextW(w, text, 64);
    return text;
}

class OwnVideoSend : public RealClientTest {
protected:
    void SetUp() override {
        camera = testsupport::BinFolder() + L"\\StandinCamera.dll";
        ASSERT_HRESULT_SUCCEEDED(testsupport::CallLibraryEntry(camera, "DllRegisterServer"));
        // The own video's stop is kept between runs; this test starts with the camera running.
        WriteRegDword(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"VideoStop", 0);
        RealClientTest::SetUp();
        lobby.Install();
        rooms.Install();
    }
    void TearDown() override {
        RealClientTest::TearDown();
        testsupport::CallLibraryEntry(camera, "DllUnregisterServer");
    }
    // The client logs in from its page and opens a room of four panes (type 2) as its chief.
    void OpenVideoRoom() {
        ASSERT_TRUE(client.Start(program.Path(), Login()));
        ASSERT_TRUE(page.WaitFor(
            [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 242) > 0; }, kTimeout));
        const HWND main = client.WaitForWindow(L"Velmora", kTimeout);
        ASSERT_NE(main, nullptr);
        page.SendCommand(main, 400, L"2\nR-1\nVideo room\n");
        ASSERT_TRUE(page.WaitFor(
            [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 321) > 0; }, kTimeout))
            << Log();
        ASSERT_EQ(rooms.Snapshot().size(), 1u);
    }
    // The packets of a code the server has received, as the stand-in codec wrote them, from the
    // n-th received packet on.
    std::vector<CodecPacket> Packets(uint16_t code, size_t from = 0) {
        std::vector<CodecPacket> out;
        const auto received = server.Received();
        for (size_t i = from; i < received.size(); ++i)
            if (received[i].code == code)
                if (auto p = ReadCodecPacket(received[i].body))
                    out.push_back(*p);
        return out;
    }
    size_t MaxBody(uint16_t code) {
        size_t most = 0;
        for (const auto &p : server.Received())
            if (p.code == code)
                most = std::max(most, p.body.size());
        return most;
    }
    // The receive control of the pane of that channel, once the pane shows its participant.
    HWND ShownPaneControl(uint16_t channel) {
        HWND control = nullptr;
        page.WaitFor(
            [&] {
                const HWND pane = ClientProcess::FindWindowWithText(
                    client.Id(), L"RVideo" + std::to_wstring(channel), true);
                // The control's own window inside its host in the pane; the hidden media-share
                // pane holds windows of the same texts.
                if (pane)
                    if (HWND host = ::GetDlgItem(pane, kReceiveControl))
                        control = ::GetWindow(host, GW_CHILD);
                return control != nullptr;
            },
            kTimeout);
        return control;
    }
    void SendTo(uint16_t channel, const std::vector<std::vector<uint8_t>> &packets) {
        for (const auto &p : packets)
            ASSERT_TRUE(server.Send(kMainVideo, p, channel));
    }

    std::string Log() { return ClientProcess::ReadTodaysLog(program.Path()) + Windows(); }
    // The client's visible top-level windows, for a failure's message.
    std::string Windows() {
        struct Collect {
            DWORD process;
            std::string text;
        } c{client.Id(), "windows:"};
        ::EnumWindows(
            [](HWND w, LPARAM p) -> BOOL {
                auto *c = reinterpret_cast<Collect *>(p);
                DWORD owner = 0;
                ::GetWindowThreadProcessId(w, &owner);
                if (owner == c->process && ::IsWindowVisible(w)) {
                    char title[128] = {};
                    ::GetWindowTextA(w, title, 128);
                    c->text += std::string(" [") + title + "]";
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&c));
        return c.text;
    }

    testsupport::RegistryValueGuard videoStopGuard{HKEY_CURRENT_USER, ClientProcess::kAppKey, L"VideoStop"};
    standin::Lobby lobby{server};
    standin::Rooms rooms{server, &lobby};
    std::wstring camera;
};

TEST_F(OwnVideoSend, TheCameraGoesToTheRoomAtTheRoomsRateWithItsSubStreamAndItsStillPicture) {
    ASSERT_NO_FATAL_FAILURE(OpenVideoRoom());
    const auto snapshot = rooms.Snapshot();
    const uint16_t room = snapshot[0].roomIndex;
    ASSERT_NE(rooms.AddTestMember(room, {9, 0, 0, u"bo", u"Bo Lind"}), 0xFFFF);

    // Whole frames of the camera: packets within the payload limit, a key frame first.
    std::vector<Frame> frames;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            frames = JoinFrames(Packets(kMainVideo));
            return frames.size() >= 4;
        },
        kTimeout))
        << Log();
    EXPECT_LE(MaxBody(kMainVideo), 1350u);
    const auto all = Packets(kMainVideo);
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(all.front().key && all.front().index == 0);
    EXPECT_EQ(all.front().payloadType, 96);

    // The rate the room's rule gives: the client's last send profile, recomputed here.
    std::smatch m;
    const std::string log = Log();
    const std::regex profile(
        R"(\[SVideo\] Bitrate:(\d+), SendFrame:(\d+), SendSize.cx:(\d+), SendSize.cy:(\d+))");
    std::string last;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), profile); it != std::sregex_iterator(); ++it)
        last = it->str();
    ASSERT_TRUE(std::regex_search(last, m, profile)) << log;
    const int kbps = std::stoi(m[1]), fps = std::stoi(m[2]), width = std::stoi(m[3]);
    SendRuleRoom rule;
    rule.quality = static_cast<int>((wire::LoadLE32(snapshot[0].record.data() + 14) >> 25) & 3u);
    rule.roomType = snapshot[0].record[14];
    rule.ownChannel = 0;
    rule.userCount = 2;
    EXPECT_EQ(kbps, SendBitrateRule(fps, width, 0, rule));
    const Frame &recent = frames.back();
    EXPECT_EQ(recent.head.fps, static_cast<uint32_t>(fps));
    EXPECT_EQ(recent.head.bitRate, static_cast<uint32_t>(kbps) * 1000u);

    // A phone terminal joins: the sub-stream follows at 176 x 144.
    standin::ConfServer::ClientUser phone{11, 0, 0, u"tel", u""};
    ASSERT_NE(rooms.AddTestMember(room, phone, 2), 0xFFFF);
    std::vector<Frame> sub;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            sub = JoinFrames(Packets(kSubVideo));
            return sub.size() >= 2;
        },
        kTimeout))
        << Log();
    EXPECT_EQ(sub.back().head.payloadType, 34);
    EXPECT_EQ(sub.back().head.initWidth, 176);
    EXPECT_EQ(sub.back().head.initHeight, 144);

    // The own video stopped from its window: 470 with the stop bit, then the still picture.
    const HWND own = ClientProcess::FindWindowWithText(client.Id(), L"SVideo", true);
    ASSERT_NE(own, nullptr);
    const size_t before = server.Received().size();
    ASSERT_TRUE(::PostMessageW(own, WM_COMMAND, CSVideoDlg::kCmdVideoStop, 0));
    size_t stopAt = 0;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            const auto received = server.Received();
            for (size_t i = before; i < received.size(); ++i)
                if (received[i].code == kCamInfo && received[i].body.size() >= 4 &&
                    (wire::LoadLE32(received[i].body.data()) >> 17) & 1u) {
                    stopAt = i + 1;
                    return true;
                }
            return false;
        },
        kTimeout))
        << Log();
    std::vector<Frame> still;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            still = JoinFrames(Packets(kMainVideo, stopAt));
            // The first frame may have been encoded before the stop arrived.
            return still.size() >= 3;
        },
        kTimeout))
        << Log();
    const Frame &picture = still.back();
    ASSERT_GE(picture.payload.size(),
              static_cast<size_t>(picture.head.width / 2 * (picture.head.height / 2)));
    const size_t luma = static_cast<size_t>(picture.head.width / 2) * (picture.head.height / 2);
    // The client's own stop picture ("stopcam640_black.gif", the built-in one: flat grey 0x30)
    // drawn at 640 x 480, not the control's own dark fill.
    const uint8_t mark = static_cast<uint8_t>(((66 + 129 + 25) * 0x30 + 128) / 256 + 16);
    EXPECT_TRUE(std::all_of(picture.payload.begin(), picture.payload.begin() + static_cast<long>(luma),
                            [mark](uint8_t y) { return y == mark; }))
        << "the stop picture's mark " << int(mark) << ", got " << int(picture.payload[luma / 2]);
}

TEST_F(OwnVideoSend, ALibraryCameraIsHeldTurnedTowardsAClickAndReleasedOnLeave) {
    // The camera-control library beside the program; its switch makes device 0 one of its cameras.
    const std::wstring journal = program.File(L"QuoltCAMControl.journal");
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BinFolder() + L"\\QuoltCAMControl.dll",
                                        program.File(L"QuoltCAMControl.dll")));
    client.SetEnvironment(L"VELMORA_QUOLTCAM_DEVICE", L"0");
    ASSERT_NO_FATAL_FAILURE(OpenVideoRoom());
    const uint16_t room = rooms.Snapshot()[0].roomIndex;
    ASSERT_NE(rooms.AddTestMember(room, {9, 0, 0, u"bo", u"Bo Lind"}), 0xFFFF);
    // The room hears the camera type 2 (a library camera).
    ASSERT_TRUE(page.WaitFor(
        [&] {
            for (const auto &p : server.Received())
                if (p.code == kCamInfo && p.body.size() >= 4 && ((wire::LoadLE32(p.body.data()) >> 18) & 0xFu) == 2)
                    return true;
            return false;
        },
        kTimeout))
        << Log();
    EXPECT_NE(testsupport::ReadFileBytes(journal).find("GETQUOLTCAM 0 1"), std::string::npos);
    ASSERT_TRUE(page.WaitFor([&] { return JoinFrames(Packets(kMainVideo)).size() >= 2; }, kTimeout)) << Log();

    // A click on the own picture turns the camera towards that point of a 320 x 240 picture.
    std::smatch m;
    const std::string log = Log();
    const std::regex profile(R"(\[SVideo\] Bitrate:\d+, SendFrame:\d+, SendSize.cx:(\d+), SendSize.cy:(\d+))");
    std::string last;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), profile); it != std::sregex_iterator(); ++it)
        last = it->str();
    ASSERT_TRUE(std::regex_search(last, m, profile)) << log;
    const int sendWidth = std::stoi(m[1]), sendHeight = std::stoi(m[2]);
    const HWND own = ClientProcess::FindWindowWithText(client.Id(), L"SVideo", true);
    ASSERT_NE(own, nullptr);
    const HWND control = ::GetDlgItem(own, CSVideoDlg::kControlId);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(::PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 60)));
    ASSERT_TRUE(::PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(100, 60)));
    const std::string move = "MOVETOSCREEN 0 " + std::to_string(100 * 320 / sendWidth) + " " +
                             std::to_string(60 * 240 / sendHeight) + " 320 240";
    EXPECT_TRUE(page.WaitFor([&] { return testsupport::ReadFileBytes(journal).find(move) != std::string::npos; },
                             kTimeout))
        << testsupport::ReadFileBytes(journal);

    // Leaving the room releases the camera.
    const HWND main = client.WaitForWindow(L"Velmora", kTimeout);
    ASSERT_TRUE(::PostMessageW(main, WM_USER + 3003, 0, 0)); // WM_QUIT_ROOM
    EXPECT_TRUE(page.WaitFor(
        [&] { return testsupport::ReadFileBytes(journal).find("DELQUOLTCAM") != std::string::npos; }, kTimeout))
        << testsupport::ReadFileBytes(journal) << Log();
}

TEST_F(OwnVideoSend, OthersVideoIsDecodedInTheirPanesAndForeignPacketsAreDropped) {
    ASSERT_NO_FATAL_FAILURE(OpenVideoRoom());
    const auto snapshot = rooms.Snapshot();
    const uint16_t room = snapshot[0].roomIndex;
    // The room has four panes: the terminal sits on channel 1, the PC participant on 3.
    ASSERT_EQ(rooms.AddTestMember(room, {12, 0, 0, u"tel", u"Tel One"}, 1), 1);
    ASSERT_EQ(rooms.AddTestMember(room, {10, 0, 0, u"cy", u"Cy Holm"}), 2);
    ASSERT_EQ(rooms.AddTestMember(room, {11, 0, 0, u"di", u"Di Berg"}), 3);
    const HWND pc = ShownPaneControl(3);
    ASSERT_NE(pc, nullptr) << Log();
    const HWND phone = ShownPaneControl(1);
    ASSERT_NE(phone, nullptr) << Log();
    // Before any video each pane holds one of the client's own placeholders (flat greys 0x20 to
    // 0xA8 in steps of 8), handed over at the 640 x 480 it was drawn at.
    for (const HWND pane : {pc, phone}) {
        std::wstring still;
        EXPECT_TRUE(page.WaitFor(
            [&] {
                const HWND label = ::FindWindowExW(pane, nullptr, L"STATIC", nullptr);
                still = label ? ClientProcess::WindowText(label) : L"";
                return !still.empty();
            },
            kTimeout));
        std::wsmatch m;
        ASSERT_TRUE(std::regex_match(still, m, std::wregex(LR"(still 640x480 [0-9A-F]{8} ([0-9A-F]{2})\1\1)")))
            << std::string(still.begin(), still.end());
        const int grey = std::stoi(m[1].str(), nullptr, 16);
        EXPECT_TRUE(grey >= 0x20 && grey <= 0xA8 && grey % 8 == 0) << grey;
    }

    const auto h264 = EncodeStandinFrames(L"BLLibrary04U.dll", kCodecH264RtpEncoder, 5);
    const auto h263 = EncodeStandinFrames(L"BLLibrary01U.dll", kCodecH263RtpEncoder, 3);
    ASSERT_GT(h264.size(), 5u); // several packets a frame
    ASSERT_FALSE(h263.empty());

    // H.263 to the PC participant is dropped; a 1-byte packet is dropped; his H.264 decodes.
    SendTo(3, h263);
    ASSERT_TRUE(server.Send(kMainVideo, {0x80}, 3));
    SendTo(3, h264);
    EXPECT_TRUE(page.WaitFor([&] { return TextOf(pc) == L"decoded 5"; }, kTimeout)) << TextOf(pc) << Log();

    // The terminal's H.263 decodes in his own pane.
    SendTo(1, h263);
    EXPECT_TRUE(page.WaitFor([&] { return TextOf(phone) == L"decoded 3"; }, kTimeout)) << TextOf(phone);
    EXPECT_EQ(TextOf(pc), L"decoded 5");
    EXPECT_NE(Log().find("a video packet of 1 bytes for channel 3 is too short: dropped"), std::string::npos);
}

} // namespace
