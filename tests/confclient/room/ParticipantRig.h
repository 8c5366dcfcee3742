// A room entered through the session's conference dispatch on the real room windows, with a
// connection to the stand-in server: participants' join records, the room heads of the rights
// and view-mode notices, and the steps that open and enter a room of a type.
#pragma once

#include "ConnectedRoomFixture.h"

#include "net/wire/ProtocolCodes.h"
#include "session/wire/ConfRecords.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace roomtest {

constexpr uint16_t kRoom = 7;
constexpr uint32_t kJoinTime = 1000000;

struct Member {
    uint16_t channel = 0;
    uint16_t userIndex = 0;
    uint16_t userClass = 0;
    uint32_t w0 = 0; // bits above the user class
    uint32_t w4 = 0;
    std::u16string id, name;
};

inline std::vector<uint8_t> State(const Member &m) {
    S_CHANNELSTATE r;
    r.Clear();
    r.SetU32(0, m.userClass | m.w0);
    r.SetU32(4, m.w4);
    r.SetU16(12, m.channel);
    r.SetU16(14, m.userIndex);
    r.SetU16(16, kRoom);
    r.SetU32(20, kJoinTime);
    r.SetText(24, 32, m.id);
    r.SetText(88, 32, m.name);
    return {r.bytes.begin(), r.bytes.end()};
}

// The 26-byte head of 421 and 430/431.
inline std::vector<uint8_t> Head(uint16_t type, uint32_t w14 = 0, uint32_t w18 = 0, uint32_t w22 = 0) {
    S_CONFINFO h;
    h.Clear();
    h.SetU16(4, kRoom);
    h.SetU16(6, 20);
    h.SetU32(14, type | w14);
    h.SetU32(18, w18);
    h.SetU32(22, w22);
    return {h.bytes.begin(), h.bytes.end()};
}

inline std::vector<uint8_t> U16s(std::initializer_list<uint16_t> values) {
    std::vector<uint8_t> b;
    for (uint16_t v : values) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    }
    return b;
}

class ParticipantRoom : public DispatchFixture {
protected:
    explicit ParticipantRoom(const wchar_t *app) : DispatchFixture(app) {}
    void Join(const Member &m) {
        const std::vector<uint8_t> body = State(m);
        Message(wire::INFO_CONF_JOIN, body, static_cast<uint32_t>(body.size()));
    }
    // Opens room kRoom of the type on channel 0 as user 11 ("me"), up to the join's answer.
    void Open(uint16_t type, const Member &own) {
        S_CONFINFOEX conf;
        conf.SetU16(S_CONFINFOEX::kRoomIndex, kRoom);
        conf.SetU32(S_CONFINFOEX::kWord14, type);
        conf.SetText(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits, u"Review");
        session->confList.push_back(conf);
        ASSERT_TRUE(session->EnterRoomUI(type, TRUE));
        Message(wire::ACK_CONF_JOIN, State(own));
        ASSERT_EQ(session->inRoom, 1u);
    }
    // Enters the room: the own 323 included, and the chair unless told otherwise.
    void Enter(uint16_t type, const Member &own = {0, 11, 0, 0, 0, u"me", u"Me"}, bool chief = true) {
        Open(type, own);
        Join(own);
        if (chief)
            Message(wire::INFO_CONF_PRESIDER, U16s({0}));
    }
    // A policy that gives nobody the control right but the chief.
    void ChiefAloneControls() { session->confOption.SetU32(4, session->confOption.U32(4) & ~(3u << 10)); }
};

} // namespace roomtest
