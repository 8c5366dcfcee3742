// Recording a conference through the connection object against the stand-in server, then
// playing the file back through a second connection object to the same window: what was sent
// and received reaches the file with its channels, what may not be recorded does not, and the
// playback hands the records on as if the server had sent them.
#include "../record/wire/RecordFixture.h"
#include "ConfServer.h"
#include "NetFixture.h"
#include "TestSupport.h"
#include "net/VLInterface.h"
#include "net/wire/ProtocolCodes.h"
#include "shell/WindowMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace nettest;
namespace rec = wire::record;

namespace {

std::vector<uint8_t> ReadAll(const std::wstring &path) {
    std::vector<uint8_t> bytes;
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    LARGE_INTEGER size{};
    ::GetFileSizeEx(h, &size);
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!bytes.empty())
        ::ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    ::CloseHandle(h);
    bytes.resize(got);
    return bytes;
}

size_t FilesIn(const std::wstring &folder) {
    size_t n = 0;
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ++n;
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return n;
}

class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        host.appVersion = 5786;
        host.agendaFolder = agenda.Path();
        conn = CVLInterface::Ptr(new CVLInterface(&host, window.Hwnd(), &VoiceCallback));
        ASSERT_TRUE(conn->Connect(L"127.0.0.1", server.Port()));
        ASSERT_TRUE(
            PumpUntil([&] { return window.Find(WM_LOBBY_MESSAGE, wire::ACK_SEED_KEY) != nullptr; }, 5000));
    }
    void TearDown() override {
        conn.reset();
        server.Stop();
    }

    standin::ConfServer server;
    NotifyWindow window;
    FakeHost host;
    LogCapture log;
    testsupport::TempFolder folder, agenda;
    CVLInterface::Ptr conn;
};

TEST_F(Recording, SentAndReceivedPacketsReachTheFileAndPlayBack) {
    const std::wstring path = folder.File(L"rec.vl");
    const size_t indexFilesBefore = FilesIn(CRecord::GetIndexFolder());
    ASSERT_TRUE(conn->StartRecord(path.c_str(), 0));
    EXPECT_EQ(conn->GetRecordState(), 1);

    std::vector<BYTE> participant(152, 0);
    participant[12] = 7; // channel 7
    ASSERT_TRUE(server.Send(wire::INFO_CONF_JOIN, participant));
    ASSERT_TRUE(server.Send(wire::DAT_VOICE, std::vector<BYTE>(40, 0x70), 11));
    ASSERT_TRUE(server.Send(wire::DAT_VIDEO_MAIN, std::vector<BYTE>(300, 0x21), 4));   // a key frame
    ASSERT_TRUE(server.Send(wire::DAT_VIDEO_DESKTOP, std::vector<BYTE>(30, 0x31), 4)); // never recorded
    conn->SendChatText(L"hello");
    ASSERT_TRUE(PumpUntil(
        [&] { return window.Count(WM_CONF_MESSAGE, wire::INFO_CONF_JOIN) == 1 && host.Frames().size() == 2; },
        5000));
    // Stopping drops what the record thread has not written yet: wait until it has.
    ASSERT_TRUE(PumpUntil([&] { return conn->RecordsPending() == 0; }, 5000));
    ASSERT_TRUE(conn->StopRecord(rec::kRecordDone));
    EXPECT_EQ(conn->GetRecordState(), 0);
    EXPECT_EQ(FilesIn(CRecord::GetIndexFolder()), indexFilesBefore); // the index file went with the recording

    const std::vector<uint8_t> file = ReadAll(path);
    ASSERT_GE(file.size(), 16u);
    EXPECT_EQ(wire::LoadLE16(file.data()), 5786);
    const uint32_t indexOffset = wire::LoadLE32(file.data() + 10);
    ASSERT_GT(indexOffset, 16u);
    ASSERT_LT(indexOffset, file.size());
    EXPECT_EQ((file.size() - indexOffset) % rec::kIndexRecordSize, 0u);
    EXPECT_EQ(rec::LoadIndexRecord(file.data() + file.size() - rec::kIndexRecordSize).code,
              0); // the closing record

    // The records in file order, each with its channel where it has one.
    std::vector<std::pair<uint16_t, int>> records;
    for (size_t at = 16; at + rec::kDataHeaderSize <= indexOffset;) {
        const rec::DataHeader h = rec::LoadDataHeader(file.data() + at);
        const uint8_t *body = file.data() + at + rec::kDataHeaderSize;
        records.push_back({h.code, rec::HasChannelPrefix(h.code) ? wire::LoadLE16(body) : -1});
        at += rec::kDataHeaderSize + h.length;
    }
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records[0].first, rec::REC_PRODUCT_NAME);
    EXPECT_EQ(records[1].first, wire::ACK_CONF_OPEN);
    auto has = [&](uint16_t code, int channel) {
        return std::find(records.begin(), records.end(), std::make_pair(code, channel)) != records.end();
    };
    EXPECT_TRUE(has(wire::INFO_CONF_JOIN, -1));
    EXPECT_TRUE(has(wire::DAT_VOICE, 11)); // received voice: the sender's channel ahead
    EXPECT_TRUE(has(wire::DAT_VIDEO_MAIN, 4));
    EXPECT_FALSE(has(wire::DAT_VIDEO_DESKTOP, 4));
    EXPECT_EQ(records.back().first, 0);

    // Playback through a connection that never connects: the window hears the participant, the
    // video reaches its forwarder, and the end of the data is told.
    NotifyWindow player;
    FakeHost playerHost;
    playerHost.playerMode = TRUE;
    CVLInterface::Ptr playback(new CVLInterface(&playerHost, player.Hwnd(), &VoiceCallback));
    ASSERT_EQ(playback->OpenRecordFile(path), 1u);
    ASSERT_TRUE(PumpUntil([&] { return player.Count(WM_RECORD_EVENT, rec::kPlayEnd) == 1; }, 10000));
    const WindowMessage *joined = player.Find(WM_CONF_MESSAGE, wire::INFO_CONF_JOIN);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->nExtra, 152u);
    EXPECT_EQ(joined->data[12], 7);
    ASSERT_EQ(playerHost.Frames().size(), 1u);
    EXPECT_EQ(playerHost.Frames()[0].source, 4u);
    EXPECT_EQ(player.Count(WM_CONF_MESSAGE, 0), 0u); // the closing record is no message
    EXPECT_EQ(player.Count(WM_CONF_MESSAGE, rec::REC_PRODUCT_NAME), 0u);
}

// A seek rebuilds the room from the connection's copy of the room state: forward, the records
// up to the target are replayed quietly and the room is sent once as it stands there; backward,
// the copy starts empty, the board and agenda are cleared and the agenda reloaded. A conference
// opened for the presenter's view only sets the page option 10 on its way.
TEST_F(Recording, SeeksRebuildTheRoomAsItWasAtTheTarget) {
    auto channel = [](uint16_t c) {
        std::vector<uint8_t> r(152, 0);
        wire::StoreLE16(r.data() + 12, c);
        wire::StoreLE16(r.data() + 14, static_cast<uint16_t>(100 + c));
        return r;
    };
    recordtest::FileBuilder f;
    std::vector<uint8_t> agenda(64 + 5, 'x');
    wire::StoreUtf16Field(agenda.data(), 32, u"CONF7.ppt");
    f.writer.AppendAttachment(rec::REC_AGENDA_FILE, agenda.data(), agenda.size());
    f.AddProductName(u"Velmora");
    std::vector<uint8_t> conference(674, 0);
    wire::StoreLE16(conference.data() + 4, 3);         // room index
    wire::StoreLE16(conference.data() + 6, 16);        // maximum users
    wire::StoreLE32(conference.data() + 14, 1u << 31); // the presenter's view only
    f.Add(wire::ACK_CONF_OPEN, conference, 0);
    f.Add(wire::ACK_CONF_JOIN, channel(1), 0);
    f.Add(wire::INFO_CONF_JOIN, channel(1), 0);
    f.Add(wire::INFO_CONF_JOIN, channel(2), 0);
    f.Add(461, recordtest::Body({101, 0, 2, 0, 0, 0, 0, 0, 'h', 0}), 1000);
    f.Add(wire::INFO_CONF_JOIN, channel(3), 5000);
    f.Add(wire::INFO_CONF_QUIT, channel(2), 6000);
    const auto bytes = f.Finish(30000);
    const std::wstring path = folder.File(L"seek.vl");
    std::ofstream(path.c_str(), std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    NotifyWindow player;
    FakeHost playerHost;
    playerHost.playerMode = TRUE;
    CVLInterface::Ptr playback(new CVLInterface(&playerHost, player.Hwnd(), &VoiceCallback));
    ASSERT_EQ(playback->OpenRecordFile(path), 1u);
    EXPECT_EQ(playerHost.boardConfCode, L"CONF7");
    const WindowMessage *option = player.Find(WM_COPYDATA, 417);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t *>(option->data.data()), option->data.size() / 2),
              L"10\n1");
    // What a seek sent after `from`: the channels of the 323 records, and the chat records.
    auto sentSince = [&](size_t from) {
        std::vector<int> channels;
        int chat = 0;
        for (size_t i = from; i < player.Messages().size(); ++i) {
            const WindowMessage &m = player.Messages()[i];
            if (m.msg == WM_CONF_MESSAGE && m.wParam == wire::INFO_CONF_JOIN)
                channels.push_back(wire::LoadLE16(m.data.data() + 12));
            chat += m.msg == WM_CONF_MESSAGE && m.wParam == 461;
        }
        return std::make_pair(channels, chat);
    };

    size_t mark = player.Messages().size();
    playback->SeekPlayback(8, TRUE);
    EXPECT_EQ(playerHost.replays, 1);
    EXPECT_EQ(playerHost.replayOwnChannel, 1);
    EXPECT_EQ(playerHost.boardClears, 0) << "a forward seek keeps the board";
    auto [forward, forwardChat] = sentSince(mark);
    EXPECT_EQ(forward, (std::vector<int>{1, 3}));
    EXPECT_EQ(forwardChat, 1);
    EXPECT_EQ(playback->RoomState().Channel(3).U16(14), 103);

    mark = player.Messages().size();
    playback->SeekPlayback(3, FALSE);
    EXPECT_EQ(playerHost.replays, 2);
    EXPECT_EQ(playerHost.boardClears, 1) << "a backward seek clears the board and reloads the agenda";
    auto [backward, backwardChat] = sentSince(mark);
    EXPECT_EQ(backward, (std::vector<int>{1, 2}));
    EXPECT_EQ(backwardChat, 1) << "the chat seen up to the target, once";
    EXPECT_TRUE(playback->IsPlaying());
}

// What the client itself sends about its room reaches the state copy, so a participant who
// joined records the room it is in: the joined conference, the view mode, a channel's video
// stop (channels outside the copy ignored) and the media-share record and its state word.
TEST_F(Recording, SendersKeepTheirFieldsInTheStateCopy) {
    std::vector<uint8_t> conference(674, 0);
    wire::StoreLE16(conference.data() + 4, 3);  // room index
    wire::StoreLE16(conference.data() + 6, 16); // maximum users
    conference[14] = 13;                        // room type
    wire::StoreUtf16Field(conference.data() + 418, 128, u"Joined room");
    conn->SendConfJoin(3, conference.data(), 0, 0, 0, 0);
    std::vector<BYTE> participant(152, 0);
    wire::StoreLE16(participant.data() + 12, 7);
    ASSERT_TRUE(server.Send(wire::INFO_CONF_JOIN, participant));
    ASSERT_TRUE(PumpUntil([&] { return conn->RoomState().Occupied(7); }, 5000));

    const rec::RoomStateModel joined = conn->RoomState();
    ASSERT_TRUE(joined.HasConference());
    EXPECT_EQ(joined.Conference().U8(14), 13);
    EXPECT_EQ(wire::LoadUtf16Field(joined.Conference().bytes.data() + 418, 128), u"Joined room");

    conn->SendViewMode(5, TRUE);
    conn->SendVideoStopState(7, 1, 2, 1, 0);
    conn->SendVideoStopState(500, 1, 2, 1, 0);
    std::vector<uint8_t> share(532, 0);
    wire::StoreLE16(share.data() + 4, 9);
    conn->SendMediaShareOpen(share.data());
    const DWORD shareState = 0x5;
    conn->SendMediaShareState(&shareState);
    const struct {
        const char *name;
        uint32_t got, want;
    } rows[] = {
        {"view mode in bits 12..14 of +22", (conn->RoomState().Conference().U32(22) >> 12) & 7u, 5},
        {"view flag in bit 14 of +14", (conn->RoomState().Conference().U32(14) >> 14) & 1u, 1},
        {"main video stopped in word A bit 20", (conn->RoomState().Channel(7).U32(0) >> 20) & 1u, 1},
        {"second video stopped in word B bit 21", (conn->RoomState().Channel(7).U32(4) >> 21) & 1u, 1},
        {"camera type untouched by the stop", (conn->RoomState().Channel(7).U32(0) >> 16) & 0xFu, 0},
        {"media-share record kept", conn->RoomState().MediaShare().U16(4), 9},
        {"media-share state word as sent", conn->RoomState().MediaShare().U32(0), 5},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.got, r.want);
    }

    // The recording made now opens with the joined room.
    const std::wstring path = folder.File(L"joined.vl");
    ASSERT_TRUE(conn->StartRecord(path.c_str(), 0));
    ASSERT_TRUE(conn->StopRecord(rec::kRecordDone));
    const std::vector<uint8_t> file = ReadAll(path);
    ASSERT_GE(file.size(), 16u + 2 * rec::kDataHeaderSize + 64 + 674);
    const size_t second = 16 + rec::kDataHeaderSize + 64;
    ASSERT_EQ(rec::LoadDataHeader(file.data() + second).code, wire::ACK_CONF_OPEN);
    const uint8_t *opened = file.data() + second + rec::kDataHeaderSize;
    EXPECT_EQ(opened[14], 13);
    EXPECT_EQ((wire::LoadLE32(opened + 22) >> 12) & 7u, 5u);
    EXPECT_EQ(wire::LoadUtf16Field(opened + 418, 128), u"Joined room");
}

TEST_F(Recording, AFailureIsReportedOncePerRecording) {
    const std::wstring path = folder.File(L"once.vl");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(conn->StartRecord(path.c_str(), 0));
        ASSERT_TRUE(conn->StopRecord(rec::kRecordDone));
        // Writes after the file closed fail; only the first one of this recording is told.
        std::vector<BYTE> b(152, 0);
        EXPECT_EQ(conn->WriteRecordPacket(b.data(), 152, wire::INFO_CONF_JOIN, 0), rec::kRecordFailure);
        EXPECT_EQ(conn->WriteRecordPacket(b.data(), 152, wire::INFO_CONF_JOIN, 0), rec::kRecordFailure);
        // Both would be queued by now: drain every posted event before counting.
        PumpUntil(
            [&] {
                MSG m;
                return !::PeekMessageW(&m, window.Hwnd(), WM_RECORD_EVENT, WM_RECORD_EVENT, PM_NOREMOVE);
            },
            2000);
        EXPECT_EQ(window.Count(WM_RECORD_EVENT, rec::kRecordFailure), static_cast<size_t>(round));
    }
}

TEST_F(Recording, UnopenableAndForeignFilesAreRefused) {
    const std::wstring missing = folder.File(L"missing.vl");
    EXPECT_EQ(conn->OpenRecordFile(missing), rec::kPlayCannotOpen);
    // A file of another product: written by the real writer with another name.
    recordtest::FileBuilder f;
    f.AddProductName(u"Other");
    f.Add(wire::ACK_CONF_OPEN, std::vector<uint8_t>(674), 0);
    const auto bytes = f.Finish(10);
    const std::wstring foreign = folder.File(L"foreign.vl");
    std::ofstream(foreign.c_str(), std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(conn->OpenRecordFile(foreign), rec::kPlayOtherProduct);
    EXPECT_EQ(window.Count(WM_CONF_MESSAGE, wire::ACK_CONF_OPEN), 0u);
}

} // namespace
