// The stand-in server's rooms as raw protocol clients see them over loopback: two clients log
// in through the lobby on one server, one opens a room and the other finds it by code, joins and
// both leave, with every body laid out as the client reads it; refusals carry their reasons; a
// client whose connection ends leaves its room; the lobby answers each login on its own
// connection. With the talk installed: a room's talk relayed to all its members, all but the
// sender or the chief alone, recordings answered to the room, one-to-one messages handed to the
// peer or refused with 1000 when he is gone, calls, the phone book a save stores, and scripted
// refusals with their reasons.
#include "ConfServer.h"
#include "Lobby.h"
#include "Rooms.h"
#include "Talk.h"
#include "TestSupport.h"
#include "WireClient.h"

#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using standin::TextField;
using standintest::Received;
using standintest::WireClient;
using Codes = std::vector<uint16_t>;

namespace {
constexpr unsigned kWait = 5000;

std::vector<uint8_t> CodeBody(const std::u16string &code) {
    std::vector<uint8_t> b(64);
    wire::StoreUtf16Field(b.data(), 32, code);
    return b;
}

std::vector<uint8_t> U16(uint16_t v) {
    std::vector<uint8_t> b(2);
    wire::StoreLE16(b.data(), v);
    return b;
}

// The open record as the client builds it: type, code, title, creator, maximum users.
std::vector<uint8_t> OpenRecord(uint8_t type, const std::u16string &code, const std::u16string &title,
                                uint16_t maxUsers = 10) {
    std::vector<uint8_t> r(674);
    wire::StoreLE16(r.data() + 6, maxUsers);
    wire::StoreLE32(r.data() + 14, type | 1u << 20); // talk for all
    wire::StoreLE32(r.data() + 22, 1u << 12);        // the board view
    wire::StoreUtf16Field(r.data() + 26, 32, u"ann");
    wire::StoreUtf16Field(r.data() + 90, 32, u"Ann Lee");
    wire::StoreUtf16Field(r.data() + 354, 32, code);
    wire::StoreUtf16Field(r.data() + 418, 128, title);
    return r;
}

class StandinRooms : public ::testing::Test {
protected:
    void SetUp() override {
        lobby.Install();
        rooms.Install();
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(a.Connect(server.Port()));
        ASSERT_TRUE(a.Login(u"ann", u"Ann Lee"));
        ASSERT_TRUE(b.Connect(server.Port()));
        ASSERT_TRUE(b.Login(u"bob", u"Bob Marsh"));
        ASSERT_TRUE(a.WaitFor(wire::DAT_LOBY_CONFLIST_END, kWait));
        ASSERT_TRUE(b.WaitFor(wire::DAT_LOBY_CONFLIST_END, kWait));
        a.Forget();
        b.Forget();
    }
    void TearDown() override { server.Stop(); }

    // A opens a room of this code and waits for the view mode that ends the entry; its index.
    uint16_t AOpens(const std::u16string &code, uint16_t maxUsers = 10) {
        a.Send(wire::CMD_LOBY_AGENDALOCK, CodeBody(code));
        EXPECT_TRUE(a.WaitFor(wire::ACK_LOBY_AGENDALOCK, kWait));
        a.Send(wire::CMD_CONF_CAMINFO, U16(0xFFFF));
        a.Send(wire::CMD_CONF_OPEN, OpenRecord(2, code, u"Weekly review", maxUsers));
        Received opened;
        EXPECT_TRUE(a.WaitFor(wire::ACK_CONF_OPEN, kWait, &opened));
        EXPECT_TRUE(a.WaitFor(wire::INFO_CONF_VIEWMODE, kWait));
        return opened.body.size() >= 6 ? wire::LoadLE16(opened.body.data() + 4) : 0xFFFF;
    }
    uint16_t Refusal(WireClient &c, uint16_t code) {
        Received r;
        return c.WaitFor(code, kWait, &r) ? r.extra : 0;
    }

    standin::ConfServer server;
    standin::Lobby lobby{server};
    standin::Rooms rooms{server, &lobby};
    WireClient a, b;
};
} // namespace

TEST_F(StandinRooms, OpenFindJoinAndLeaveWithEveryBodyAsTheClientReadsIt) {
    // The lock answers with the code; the open enters the opener as chief.
    a.Send(wire::CMD_LOBY_AGENDALOCK, CodeBody(u"R-1"));
    Received lock;
    ASSERT_TRUE(a.WaitFor(wire::ACK_LOBY_AGENDALOCK, kWait, &lock));
    EXPECT_EQ(TextField(lock.body, 0, 32), u"R-1");
    a.Send(wire::CMD_CONF_CAMINFO, U16(0xFFFF)); // the camera word: no channel yet, camera type 0
    a.Send(wire::CMD_CONF_OPEN, OpenRecord(2, u"R-1", u"Weekly review"));
    ASSERT_TRUE(a.WaitFor(wire::INFO_CONF_VIEWMODE, kWait));
    EXPECT_EQ(a.Codes(), (Codes{261, 301, 303, 321, 323, 391, 431}));
    const std::vector<Received> opened = a.Packets();
    const std::vector<uint8_t> &conf = opened[1].body;
    ASSERT_EQ(conf.size(), 674u);
    const uint16_t room = wire::LoadLE16(conf.data() + 4);
    EXPECT_NE(wire::LoadLE32(conf.data()), 0u); // the start time
    EXPECT_EQ(conf[14], 2);                     // the room type as opened
    EXPECT_EQ(TextField(conf, 354, 32), u"R-1");
    EXPECT_EQ(TextField(conf, 418, 128), u"Weekly review");
    EXPECT_EQ(TextField(conf, 26, 32), u"ann");
    EXPECT_EQ(opened[2].body, conf); // 303 carries the same record
    const std::vector<uint8_t> &own = opened[3].body;
    ASSERT_EQ(own.size(), 152u);
    EXPECT_EQ(wire::LoadLE16(own.data() + 12), 0u); // channel
    EXPECT_EQ(wire::LoadLE16(own.data() + 14), 1u); // the lobby's own index
    EXPECT_EQ(wire::LoadLE16(own.data() + 16), room);
    EXPECT_EQ(wire::LoadLE16(own.data() + 18), 7u); // the group code of the login
    EXPECT_EQ(TextField(own, 24, 32), u"ann");
    EXPECT_EQ(TextField(own, 88, 32), u"Ann Lee");
    EXPECT_EQ(wire::LoadLE32(own.data()) >> 22 & 7u, 7u); // the chief talks, draws and shares
    EXPECT_EQ(opened[4].body, own);
    EXPECT_EQ(opened[5].body, U16(0)); // chief on channel 0
    ASSERT_EQ(opened[6].body.size(), 26u);
    EXPECT_EQ(wire::LoadLE16(opened[6].body.data() + 4), room);
    EXPECT_EQ(wire::LoadLE32(opened[6].body.data() + 22) >> 12 & 7u, 1u); // the view mode as opened
    // The other client hears of the room only.
    ASSERT_TRUE(b.WaitFor(wire::INFO_CONF_OPEN, kWait));
    EXPECT_EQ(b.Codes(), (Codes{303}));

    // B finds it by its code, or not by another, and joins.
    b.Forget();
    b.Send(wire::CMD_CONF_JOIN_CONFCODE, CodeBody(u"R-1"));
    b.Send(wire::CMD_CONF_JOIN_CONFCODE, CodeBody(u"R-9"));
    Received found;
    ASSERT_TRUE(b.WaitFor(wire::ACK_CONF_JOIN_CONFCODE, kWait, &found));
    EXPECT_EQ(found.body, U16(room));
    ASSERT_TRUE(b.WaitFor(wire::NAK_CONF_JOIN_CONFCODE, kWait));
    b.Forget();
    a.Forget();
    std::vector<uint8_t> join = U16(room);
    join.resize(2 + 12); // one cached agenda entry behind the index
    b.Send(wire::CMD_CONF_JOIN, join);
    ASSERT_TRUE(b.WaitFor(wire::INFO_CONF_VIEWMODE, kWait));
    EXPECT_EQ(b.Codes(), (Codes{321, 323, 323, 391, 431}));
    const std::vector<Received> joined = b.Packets();
    EXPECT_EQ(wire::LoadLE16(joined[0].body.data() + 12), 1u);       // B's channel
    EXPECT_EQ(wire::LoadLE16(joined[0].body.data() + 14), 101u);     // the lobby's index of a second id
    EXPECT_EQ(wire::LoadLE32(joined[0].body.data()) >> 22 & 7u, 1u); // talks (the room lets all), no more
    EXPECT_EQ(joined[1].body, own);                                  // the members, the newcomer last
    EXPECT_EQ(joined[2].body, joined[0].body);
    EXPECT_EQ(joined[3].body, U16(0));
    ASSERT_TRUE(a.WaitFor(wire::INFO_CONF_JOIN, kWait));
    EXPECT_EQ(a.Packets()[0].body, joined[0].body);

    // A leaves: answered, B told with A's record and given the chair; B leaves: the room closes.
    a.Forget();
    b.Forget();
    a.Send(wire::CMD_CONF_QUIT, {});
    ASSERT_TRUE(b.WaitFor(wire::INFO_CONF_PRESIDER, kWait));
    // A's answer and B's notices travel on two sockets: either may come first.
    ASSERT_TRUE(a.WaitFor(wire::ACK_CONF_QUIT, kWait));
    EXPECT_EQ(a.Codes(), (Codes{331}));
    EXPECT_EQ(b.Codes(), (Codes{332, 391}));
    EXPECT_EQ(b.Packets()[0].body, own);
    EXPECT_EQ(b.Packets()[1].body, U16(1));
    b.Send(wire::CMD_CONF_QUIT, {});
    Received closedA, closedB;
    ASSERT_TRUE(a.WaitFor(wire::INFO_CONF_CLOSE, kWait, &closedA));
    ASSERT_TRUE(b.WaitFor(wire::INFO_CONF_CLOSE, kWait, &closedB));
    ASSERT_EQ(closedA.body.size(), 4u);
    EXPECT_EQ(wire::LoadLE16(closedA.body.data()), room);
    EXPECT_EQ(closedB.body, closedA.body);
    EXPECT_TRUE(rooms.Snapshot().empty());
    EXPECT_TRUE(lobby.Confs().empty());
    // The code is free again.
    a.Send(wire::CMD_LOBY_AGENDALOCK, CodeBody(u"R-1"));
    EXPECT_TRUE(a.WaitFor(wire::ACK_LOBY_AGENDALOCK, kWait));
}

TEST_F(StandinRooms, RefusalsCarryTheirReasonToTheRequesterOnly) {
    const uint16_t room = AOpens(u"R-1", 1); // a room for one
    b.Forget();
    struct Case {
        const char *name;
        WireClient *who;
        uint16_t sends;
        std::vector<uint8_t> body;
        uint16_t refusedWith, reason;
    };
    const Case cases[] = {
        {"join of a room that is not open", &b, wire::CMD_CONF_JOIN, U16(static_cast<uint16_t>(room + 1)),
         wire::NAK_CONF_JOIN, 1201},
        {"join of a full room", &b, wire::CMD_CONF_JOIN, U16(room), wire::NAK_CONF_JOIN, 1205},
        {"join while in a room", &a, wire::CMD_CONF_JOIN, U16(room), wire::NAK_CONF_JOIN, 1202},
        {"open of a code already open", &b, wire::CMD_CONF_OPEN, OpenRecord(2, u"R-1", u"Again"),
         wire::NAK_CONF_OPEN, 1206},
        {"open of a record cut short", &b, wire::CMD_CONF_OPEN, std::vector<uint8_t>(673),
         wire::NAK_CONF_OPEN, 1206},
        {"lock of a code already open", &b, wire::CMD_LOBY_AGENDALOCK, CodeBody(u"R-1"),
         wire::NAK_LOBY_AGENDALOCK, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        a.Forget();
        b.Forget();
        c.who->Send(c.sends, c.body);
        EXPECT_EQ(Refusal(*c.who, c.refusedWith), c.reason);
        EXPECT_EQ(c.who->Codes(), (Codes{c.refusedWith}));
        WireClient &other = c.who == &a ? b : a;
        EXPECT_TRUE(other.Codes().empty());
    }
    ASSERT_EQ(rooms.Snapshot().size(), 1u);
    EXPECT_EQ(rooms.Snapshot()[0].members.size(), 1u);

    // Scripted refusals, whatever the room's state.
    rooms.SetOpenRefusal(1002);
    rooms.SetJoinRefusal(1009);
    b.Send(wire::CMD_CONF_OPEN, OpenRecord(2, u"R-2", u"Other"));
    EXPECT_EQ(Refusal(b, wire::NAK_CONF_OPEN), 1002);
    b.Forget();
    b.Send(wire::CMD_CONF_JOIN, U16(room));
    EXPECT_EQ(Refusal(b, wire::NAK_CONF_JOIN), 1009);
}

TEST_F(StandinRooms, AClientWhoseConnectionEndsLeavesItsRoom) {
    const uint16_t room = AOpens(u"R-1");
    b.Forget();
    b.Send(wire::CMD_CONF_JOIN, U16(room));
    Received own;
    ASSERT_TRUE(b.WaitFor(wire::ACK_CONF_JOIN, kWait, &own));
    ASSERT_TRUE(a.WaitFor(wire::INFO_CONF_JOIN, kWait, nullptr, 2));
    a.Forget();
    b.Close();
    Received quit;
    ASSERT_TRUE(a.WaitFor(wire::INFO_CONF_QUIT, kWait, &quit));
    EXPECT_EQ(quit.body, own.body);
    EXPECT_EQ(a.Codes(), (Codes{332})); // the chief stays
    // The last one gone: the room closes for whoever is still connected.
    WireClient c;
    ASSERT_TRUE(c.Connect(server.Port()));
    ASSERT_TRUE(c.Login(u"cy", u"Cy Tanaka"));
    Received listed;
    ASSERT_TRUE(c.WaitFor(wire::DAT_LOBY_CONFLIST, kWait, &listed)); // the open room is in the list
    EXPECT_EQ(wire::LoadLE16(listed.body.data() + 4), room);
    a.Close();
    Received closed;
    ASSERT_TRUE(c.WaitFor(wire::INFO_CONF_CLOSE, kWait, &closed));
    EXPECT_EQ(wire::LoadLE16(closed.body.data()), room);
    EXPECT_TRUE(rooms.Snapshot().empty());
}

TEST_F(StandinRooms, TheLatestClientIsTheOneAddressedWithoutAName) {
    // The calls of the single-client tests reach the latest connection, the named ones theirs.
    EXPECT_EQ(server.Clients().size(), 2u);
    ASSERT_TRUE(server.Send(wire::INFO_CONF_CHAT, std::vector<uint8_t>(8, 1)));
    ASSERT_TRUE(b.WaitFor(wire::INFO_CONF_CHAT, kWait));
    ASSERT_TRUE(server.SendTo(server.Clients()[0], wire::INFO_CONF_CHAT, std::vector<uint8_t>(8, 2)));
    ASSERT_TRUE(a.WaitFor(wire::INFO_CONF_CHAT, kWait));
    EXPECT_EQ(a.Packets()[0].body, std::vector<uint8_t>(8, 2));
    EXPECT_EQ(b.Codes(), (Codes{wire::INFO_CONF_CHAT}));
    const auto userA = server.UserOf(server.Clients()[0]);
    ASSERT_TRUE(userA.has_value());
    EXPECT_EQ(userA->id, u"ann");
    EXPECT_EQ(userA->index, 1u);
    // The latest gone, the server has no client to address, though the older one stays.
    b.Close();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !server.HasClient(); }, kWait));
    EXPECT_FALSE(server.Send(wire::INFO_CONF_CHAT, std::vector<uint8_t>(8, 3)));
    EXPECT_EQ(server.Clients().size(), 1u);
}

// A member's room commands reach every member of his room as their notices; the title change and
// the room type go to every client; a type outside 1 to 50 is refused to the sender alone.
TEST_F(StandinRooms, RoomCommandsReachTheMembersAsNotices) {
    const uint16_t room = AOpens(u"R-1");
    b.Send(wire::CMD_CONF_JOIN, U16(room));
    ASSERT_TRUE(b.WaitFor(wire::INFO_CONF_VIEWMODE, kWait));
    ASSERT_TRUE(a.WaitFor(wire::INFO_CONF_JOIN, kWait, nullptr, 2));
    std::vector<uint8_t> head(26);
    wire::StoreLE16(head.data() + 4, room);
    wire::StoreLE32(head.data() + 14, 2u | 1u << 21);
    std::vector<uint8_t> info = OpenRecord(2, u"R-1", u"Renamed");
    wire::StoreLE16(info.data() + 4, room);
    std::vector<uint8_t> wide = head;
    wide[14] = 20;
    std::vector<uint8_t> bad = head;
    bad[14] = 60;
    const struct {
        const char *name;
        uint16_t sends;
        std::vector<uint8_t> body;
        uint16_t heard;
        bool bothHear;
    } rows[] = {
        {"chief", wire::CMD_CONF_PRESIDER, U16(1), wire::INFO_CONF_PRESIDER, true},
        {"rights", wire::CMD_CONF_USERRIGHT, {1, 0, 0x1F, 0}, wire::INFO_CONF_USERRIGHT, true},
        {"room rights", wire::CMD_CONF_ROOMRIGHT, head, wire::INFO_CONF_ROOMRIGHT, true},
        {"view mode", wire::CMD_CONF_VIEWMODE, head, wire::INFO_CONF_VIEWMODE, true},
        {"state", wire::CMD_CONF_STATE, std::vector<uint8_t>(12, 1), wire::INFO_CONF_STATE, true},
        {"exchange", wire::CMD_CONF_CHGCHANNEL, {0, 0, 1, 0}, wire::INFO_CONF_CHGCHANNEL, true},
        {"title", wire::CMD_CONF_CHGINFO, info, wire::INFO_CONF_CHGINFO, true},
        {"room type", wire::CMD_CONF_CONFTYPE, wide, wire::INFO_CONF_CONFTYPE, true},
        {"bad room type", wire::CMD_CONF_CONFTYPE, bad, wire::NAK_CONF_CONFTYPE, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        a.Forget();
        b.Forget();
        a.Send(row.sends, row.body);
        Received got;
        ASSERT_TRUE(a.WaitFor(row.heard, kWait, &got));
        if (row.bothHear) {
            ASSERT_TRUE(b.WaitFor(row.heard, kWait));
            EXPECT_EQ(b.Packets()[0].body, got.body);
        } else {
            EXPECT_TRUE(b.Codes().empty());
        }
    }
    const std::vector<standin::Room> now = rooms.Snapshot();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].record[14], 20);                                    // the new type is kept
    EXPECT_EQ(wire::LoadLE32(now[0].record.data() + 14) >> 21 & 1u, 1u); // and the room's rights
    EXPECT_EQ(TextField(now[0].record, 418, 128), u"Renamed");
    ASSERT_EQ(now[0].members.size(), 2u);
    EXPECT_EQ(now[0].members[0].channel, 1); // A and B exchanged their channels
    EXPECT_EQ(now[0].members[1].channel, 0);
    EXPECT_EQ(wire::LoadLE16(now[0].members[0].record.data() + 12), 1u);
}

// Members a test adds join, leave and are banished like real ones; a deleted room tells every
// client with its reason; pane labels reach the members as the client reads them.
TEST_F(StandinRooms, TestMembersAndScriptedRoomMessages) {
    const uint16_t room = AOpens(u"R-1");
    a.Forget();
    standin::ConfServer::ClientUser cy;
    cy.index = 900;
    cy.id = u"cy";
    cy.name = u"Cy Tanaka";
    EXPECT_EQ(rooms.AddTestMember(static_cast<uint16_t>(room + 1), cy), 0xFFFF);
    const uint16_t channel = rooms.AddTestMember(room, cy);
    EXPECT_EQ(channel, 1u);
    Received joined;
    ASSERT_TRUE(a.WaitFor(wire::INFO_CONF_JOIN, kWait, &joined));
    EXPECT_EQ(TextField(joined.body, 88, 32), u"Cy Tanaka");
    EXPECT_TRUE(rooms.RemoveMember(room, channel));
    Received left;
    ASSERT_TRUE(a.WaitFor(wire::INFO_CONF_QUIT, kWait, &left));
    EXPECT_EQ(left.body, joined.body);
    EXPECT_FALSE(rooms.RemoveMember(room, channel));

    rooms.AddTestMember(room, cy);
    EXPECT_TRUE(rooms.Banish(room, channel));
    Received banished;
    ASSERT_TRUE(a.WaitFor(wire::INFO_CONF_BANISH, kWait, &banished));
    EXPECT_EQ(wire::LoadLE16(banished.body.data() + 12), channel);
    EXPECT_EQ(rooms.Snapshot()[0].members.size(), 1u);

    EXPECT_TRUE(rooms.SendPaneLabels(room, {{0, u"ann", u"Host"}, {1, u"", u"Guest"}}));
    Received labels;
    ASSERT_TRUE(a.WaitFor(wire::INFO_CONF_USERPOSITION, kWait, &labels));
    ASSERT_EQ(labels.body.size(), 4u + 2 * 130);
    EXPECT_EQ(wire::LoadLE16(labels.body.data()), 2u);
    EXPECT_EQ(wire::LoadLE16(labels.body.data() + 4 + 130), 1u);
    EXPECT_EQ(TextField(labels.body, 4 + 130 + 66, 32), u"Guest");

    b.Forget();
    EXPECT_TRUE(rooms.DeleteRoom(room, 20));
    for (WireClient *c : {&a, &b}) {
        Received deleted;
        ASSERT_TRUE(c->WaitFor(wire::INFO_CONF_DELETE, kWait, &deleted));
        ASSERT_EQ(deleted.body.size(), 4u);
        EXPECT_EQ(wire::LoadLE16(deleted.body.data()), room);
        EXPECT_EQ(wire::LoadLE16(deleted.body.data() + 2), 20u);
    }
    EXPECT_TRUE(rooms.Snapshot().empty());
    EXPECT_TRUE(lobby.Confs().empty());
}

namespace {
// Little-endian u16 values one after the other.
std::vector<uint8_t> Words(std::initializer_list<uint16_t> values) {
    std::vector<uint8_t> b;
    for (uint16_t v : values) {
        const std::vector<uint8_t> one = U16(v);
        b.insert(b.end(), one.begin(), one.end());
    }
    return b;
}

// The rooms with the talk installed: A opens a room, B joins it.
class StandinTalk : public StandinRooms {
protected:
    void SetUp() override {
        StandinRooms::SetUp();
        talk.Install();
        const auto clients = server.Clients();
        ASSERT_EQ(clients.size(), 2u);
        bobIndex = server.UserOf(clients[1])->index;
        // A opens a room (and is its chief on channel 0), B joins it.
        b.Send(wire::CMD_CONF_JOIN, U16(AOpens(u"T-1")));
        ASSERT_TRUE(b.WaitFor(wire::INFO_CONF_VIEWMODE, kWait));
        a.Forget();
        b.Forget();
    }

    // After `from` sends the packet, each of the two hears its relay with the same body, or (0)
    // nothing of it: the one who hears it has it by then, so the other would have it too.
    void Expect(WireClient &from, uint16_t code, const std::vector<uint8_t> &body, uint16_t aHears,
                uint16_t bHears) {
        a.Forget();
        b.Forget();
        from.Send(code, body);
        const uint16_t relay = aHears ? aHears : bHears;
        std::vector<std::pair<WireClient *, uint16_t>> order = {{&a, aHears}, {&b, bHears}};
        if (!aHears)
            std::swap(order[0], order[1]); // the one who hears it first
        for (auto [client, hears] : order) {
            Received got;
            if (!hears) {
                EXPECT_FALSE(client->WaitFor(relay, 0));
                continue;
            }
            ASSERT_TRUE(client->WaitFor(hears, kWait, &got)) << hears;
            EXPECT_EQ(got.body, body) << hears;
        }
    }

    standin::Talk talk{server, rooms};
    uint16_t bobIndex = 0;
};
} // namespace

TEST_F(StandinTalk, RoomTalkReachesAllTheOthersOrTheChief) {
    std::vector<uint8_t> chat = Words({1, 4, 0, 0, 'h', 'i'});
    std::vector<uint8_t> push = Words({0, 5, 0});
    push.resize(526);
    const struct {
        const char *name;
        bool fromA;
        uint16_t code;
        std::vector<uint8_t> body;
        uint16_t aHears, bHears;
    } rows[] = {
        {"chat to all", true, wire::CMD_CONF_CHAT, chat, wire::INFO_CONF_CHAT, wire::INFO_CONF_CHAT},
        {"microphone to all", false, wire::CMD_CONF_MICSTATE, Words({1, 2}), wire::INFO_CONF_MICSTATE,
         wire::INFO_CONF_MICSTATE},
        {"push to the others", true, wire::CMD_CONF_FILEPUSH, push, 0, wire::INFO_CONF_FILEPUSH},
        {"push data to the others", true, wire::CMD_CONF_FILEPUSH_DATA, Words({0, 7}), 0,
         wire::INFO_CONF_FILEPUSH_DATA},
        {"presenter request to the chief",
         false,
         wire::CMD_CONF_PRESENTER,
         {1, 0, 0},
         wire::INFO_CONF_PRESENTER,
         0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        Expect(r.fromA ? a : b, r.code, r.body, r.aHears, r.bHears);
    }
}

TEST_F(StandinTalk, RecordingsCallsAndThePhoneBookAreAnsweredOrRefused) {
    Received got;
    a.Send(wire::CMD_CONF_SERVERRECORD, {1, 0, 0, 0});
    ASSERT_TRUE(b.WaitFor(wire::INFO_CONF_SERVERRECORD, kWait, &got));
    EXPECT_EQ(wire::LoadLE32(got.body.data()), 1u);
    a.Send(wire::CMD_CONF_SERVERRECORD, {0, 0, 0, 0});
    ASSERT_TRUE(b.WaitFor(wire::INFO_CONF_SERVERRECORD, kWait, &got, 2));
    EXPECT_EQ(wire::LoadLE32(got.body.data()), 0x10u) << "a stop is a normal end";

    talk.Refuse(wire::CMD_CONF_SERVERRECORD_MP4, 1210);
    a.Send(wire::CMD_CONF_SERVERRECORD_MP4, {1, 0, 0, 0});
    ASSERT_TRUE(a.WaitFor(wire::NAK_CONF_SERVERRECORD_MP4, kWait, &got));
    EXPECT_EQ(got.extra, 1210);

    a.Send(wire::CMD_PHONE_CALL, std::vector<uint8_t>(132));
    EXPECT_TRUE(a.WaitFor(wire::INFO_PHONE_CALL, kWait));
    talk.Refuse(wire::CMD_PHONE_CALL, 105);
    a.Send(wire::CMD_PHONE_CALL, std::vector<uint8_t>(132));
    ASSERT_TRUE(a.WaitFor(wire::NAK_PHONE_CALL, kWait, &got));
    EXPECT_EQ(got.extra, 105);

    const std::vector<uint8_t> book = Words({2, 8, 'A', '=', '1', 0});
    a.Send(wire::CMD_PRIVATE_SAVEDATA, book);
    a.Send(wire::CMD_PRIVATE_LOADDATA, Words({2}));
    ASSERT_TRUE(a.WaitFor(wire::ACK_PRIVATE_LOADDATA, kWait, &got));
    EXPECT_EQ(got.body, book);
    talk.Refuse(wire::CMD_PRIVATE_SAVEDATA, 1406);
    a.Send(wire::CMD_PRIVATE_SAVEDATA, Words({2, 2, 'B', 0}));
    ASSERT_TRUE(a.WaitFor(wire::NAK_PRIVATE_SAVEDATA, kWait, &got));
    EXPECT_EQ(got.extra, 1406);
    a.Send(wire::CMD_PRIVATE_LOADDATA, Words({2}));
    ASSERT_TRUE(a.WaitFor(wire::ACK_PRIVATE_LOADDATA, kWait, &got, 2));
    EXPECT_EQ(got.body, book) << "a refused save keeps the stored book";
}

TEST_F(StandinTalk, OneToOneMessagesReachThePeerOrAreRefused) {
    std::vector<uint8_t> text = Words({4, 0, 1, bobIndex, 'h', 'i'});
    a.Send(wire::CMD_MSG_TEXT, text);
    Received got;
    ASSERT_TRUE(b.WaitFor(wire::INFO_MSG_TEXT, kWait, &got));
    EXPECT_EQ(got.body, text);
    std::vector<uint8_t> invite = Words({3, 0, 1, 999});
    a.Send(wire::CMD_MSG_INVITE, invite);
    ASSERT_TRUE(a.WaitFor(wire::NAK_MSG_INVITE, kWait, &got));
    EXPECT_EQ(got.extra, 1000);
    EXPECT_EQ(got.body, Words({999}));
    EXPECT_FALSE(b.WaitFor(wire::INFO_MSG_INVITE, 0));
}

TEST_F(StandinTalk, ACameraRequestReachesItsTargetAloneWithTheAskersChannel) {
    // A (the chief, channel 0) asks for B's camera: preset 91 of a serial camera.
    std::vector<uint8_t> request = Words({bobIndex, 0, 0x5B00, 0, 0});
    a.Send(wire::CMD_CONF_CAMCONTROL, request);
    Received got;
    ASSERT_TRUE(b.WaitFor(wire::INFO_CONF_CAMCONTROL, kWait, &got));
    std::vector<uint8_t> expected = request;
    expected[0] = expected[1] = 0; // A's channel in place of B's user index
    EXPECT_EQ(got.body, expected);
    EXPECT_FALSE(a.WaitFor(wire::INFO_CONF_CAMCONTROL, 0));
    // A request for nobody in the room, or a short one, goes nowhere.
    b.Forget();
    a.Send(wire::CMD_CONF_CAMCONTROL, Words({999, 0, 0, 0, 0}));
    a.Send(wire::CMD_CONF_CAMCONTROL, Words({bobIndex, 0}));
    a.Send(wire::CMD_CONF_CHAT, Words({1, 4, 0, 0, 'o', 'k'}));
    ASSERT_TRUE(b.WaitFor(wire::INFO_CONF_CHAT, kWait));
    EXPECT_FALSE(b.WaitFor(wire::INFO_CONF_CAMCONTROL, 0));
}
