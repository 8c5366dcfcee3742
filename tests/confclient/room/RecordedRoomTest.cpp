// Playing a recorded conference: the recorded opening answer sets the room up from its record
// (options, room parts, room index, view), and a room entered again shows the player's
// placeholder pictures. A record naming no room type is dropped.
#include "ConnectedRoomFixture.h"

#include "net/NetMessages.h"
#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"
#include "session/wire/ConfRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

using namespace roomtest;

namespace {

class RecordedRoom : public DispatchFixture {
protected:
    RecordedRoom() : DispatchFixture(L"VelmoraRecordedRoomTest") {}
    // The player's room: built in player mode with every room part, then entered.
    void EnterPlayerRoom() {
        session->playerMode = 1;
        ASSERT_TRUE(session->EnterRoomUI(8, TRUE));
        ASSERT_NE(session->questionDlg, nullptr);
        ASSERT_NE(session->secondVideo, nullptr);
        session->inRoom = 1;
    }
    static std::vector<uint8_t> Record(uint32_t w14, uint32_t w18, uint32_t w22, uint16_t room,
                                       uint16_t max) {
        S_CONFINFOEX conf;
        conf.SetU32(S_CONFINFOEX::kWord14, w14);
        conf.SetU32(S_CONFINFOEX::kWord18, w18);
        conf.SetU32(S_CONFINFOEX::kWord22, w22);
        conf.SetU16(S_CONFINFOEX::kRoomIndex, room);
        conf.SetU16(S_CONFINFOEX::kMaxUsers, max);
        conf.SetU16(S_CONFINFOEX::kTitle, u'R');
        return std::vector<uint8_t>(conf.bytes.begin(), conf.bytes.end());
    }
};

TEST_F(RecordedRoom, TheRecordedOpeningSetsTheRoomUpFromItsRecord) {
    EnterPlayerRoom();
    session->viewMode = 2;
    session->confOption.SetU32(0, 0);
    session->confOption.SetU32(4, 0);
    session->confOption.SetU32(8, 0);
    // Room type 8, frame rate 21 (W14 15..19), talk+record (20..24 = 0b101), quality 2 (25..26),
    // chat for all (27), bit 28, the extra local video (31); visible count 5 (W18 0..5);
    // media sharing (W22 2), the kept room flag (7), the view mode 3 (12..14); open chat off.
    const uint32_t w14 = 8u | 21u << 15 | 5u << 20 | 2u << 25 | 1u << 27 | 1u << 28 | 1u << 31;
    const uint32_t w18 = 5u;
    const uint32_t baseW22 = 1u << 2 | 0u << 7 | 3u << 12;
    const struct {
        const char *name;
        uint32_t parts; // W22 bits 8 (question) and 11 (second video)
        bool question, second;
    } rows[] = {{"a room with both parts keeps both", 1u << 8 | 1u << 11, true, true},
                {"a room without them loses both", 0, false, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Message(wire::ACK_CONF_OPEN, Record(w14, w18, baseW22 | row.parts, 7, 9), 1);
        EXPECT_EQ(session->currentConf.U16(S_CONFINFOEX::kTitle), u'R');
        EXPECT_EQ(session->roomIndex, 7);
        EXPECT_EQ(session->roomMaxUsers, 9u);
        EXPECT_EQ(session->viewMode, 0u);
        const uint32_t o0 = session->confOption.U32(0), o4 = session->confOption.U32(4),
                       o8 = session->confOption.U32(8);
        EXPECT_EQ((o0 >> 2) & 1u, 1u);
        EXPECT_EQ((o0 >> 3) & 0x3Fu, 5u);
        EXPECT_EQ((o0 >> 13) & 7u, 3u);
        EXPECT_EQ(o4 & 0x1Fu, 21u);
        EXPECT_EQ((o4 >> 5) & 3u, 2u);
        EXPECT_EQ((o4 >> 7) & 1u, 1u);
        EXPECT_EQ(o8 & 0x1Fu, 5u);
        EXPECT_EQ((o8 >> 5) & 1u, 1u);
        EXPECT_EQ((o8 >> 9) & 1u, 1u);
        EXPECT_EQ(session->rightFlag12, 0u);
        EXPECT_EQ(session->openChat, 0u);
        EXPECT_EQ(session->questionAvailable != 0, row.question);
        EXPECT_EQ(((session->confOption.U32(20) >> 25) & 1u) != 0, row.question);
        EXPECT_EQ(session->secondVideoAvailable != 0, row.second);
        EXPECT_EQ((session->confOption.U8(306) & 1u) != 0, row.second);
        EXPECT_EQ(session->questionDlg != nullptr, row.question);
        EXPECT_EQ(session->secondVideo != nullptr, row.second);
    }
    // A replayed answer tells the server nothing.
    EXPECT_FALSE(server.WaitForPacket(wire::CMD_CONF_STATE, 300));
}

TEST_F(RecordedRoom, ARecordWithoutARoomTypeOrTooShortIsDropped) {
    EnterPlayerRoom();
    session->roomIndex = 3;
    session->viewMode = 2;
    std::vector<uint8_t> shortRecord = Record(8, 0, 0, 7, 9);
    shortRecord.resize(100);
    for (const auto &body : {Record(0, 0, 0, 7, 9), Record(51, 0, 0, 7, 9), shortRecord}) {
        Message(wire::ACK_CONF_OPEN, body, 1);
        EXPECT_EQ(session->roomIndex, 3);
        EXPECT_EQ(session->viewMode, 2u);
        EXPECT_NE(session->questionDlg, nullptr);
        EXPECT_EQ(session->inRoom, 1u);
    }
}

// Entering an entered room again reloads the stopped-camera and video placeholders, by the
// player's file names, in player mode only.
TEST_F(RecordedRoom, AnEnteredRoomReloadsThePlayersPlaceholdersOnlyInPlayerMode) {
    EnterPlayerRoom();
    testsupport::TempFolder program;
    session->programFolder = program.Path();
    ASSERT_TRUE(::CreateDirectoryW(program.File(L"skinplay").c_str(), nullptr));
    // A 2 x 2 picture of 24 bits for each name the player reloads.
    std::vector<uint8_t> bmp(54 + 16, 0);
    bmp[0] = 'B', bmp[1] = 'M';
    wire::StoreLE32(bmp.data() + 2, static_cast<uint32_t>(bmp.size()));
    wire::StoreLE32(bmp.data() + 10, 54);
    wire::StoreLE32(bmp.data() + 14, 40);
    wire::StoreLE32(bmp.data() + 18, 2);
    wire::StoreLE32(bmp.data() + 22, 2);
    wire::StoreLE16(bmp.data() + 26, 1);
    wire::StoreLE16(bmp.data() + 28, 24);
    for (const wchar_t *name : {L"skinplay\\stopcam640Black.gif", L"skinplay\\video640_video.gif"})
        std::ofstream(program.File(name).c_str(), std::ios::binary)
            .write(reinterpret_cast<const char *>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    for (const uint32_t player : {0u, 1u}) {
        SCOPED_TRACE(player);
        session->playerMode = player;
        for (const size_t buffer : {size_t{1}, size_t{2}}) {
            delete[] session->imageBuffers[buffer];
            session->imageBuffers[buffer] = nullptr;
        }
        ASSERT_TRUE(session->EnterRoomUI(8, TRUE));
        EXPECT_EQ(session->imageBuffers[1] != nullptr, player != 0);
        EXPECT_EQ(session->imageBuffers[2] != nullptr, player != 0);
    }
    session->playerMode = 1;
}

} // namespace
