// The readers of the server's lobby bodies: known bodies read back, every prefix of a body
// refused as short, fields without their end and hostile list counts refused, the conference
// change body read back as sent, and option keys that touch their own field and nothing else.
#include "net/wire/SenderBodies.h"
#include "net/wire/WireBytes.h"
#include "session/wire/LobbyBodies.h"
#include "session/wire/OptionKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using wire::BodyFault;
using Bytes = std::vector<uint8_t>;

// Writes the units little-endian from byte `at` and adds no terminator, so a text ends only
// because the buffer was zero before. It does not check the room: the caller must leave 2 *
// text.size() bytes behind `at`.
void Put(Bytes &b, size_t at, const std::u16string &text) {
    for (size_t i = 0; i < text.size(); ++i)
        wire::StoreLE16(b.data() + at + 2 * i, static_cast<uint16_t>(text[i]));
}

// The vector starts as zeros, so an id or name of up to 31 units is followed by a zero unit. 32
// units fill the 64 bytes of the field, which is how the tests below build a text without its end.
Bytes UserBytes(uint16_t index, uint8_t flags, const std::u16string &id, const std::u16string &name) {
    Bytes b(S_ENTIRE_USER::kSize);
    wire::StoreLE16(b.data(), index);
    b[2] = flags;
    Put(b, S_ENTIRE_USER::kIdOffset, id);
    Put(b, S_ENTIRE_USER::kNameOffset, name);
    return b;
}

// The count is written as given and never compared with users.size(), so a test can announce more
// or fewer records than the page holds.
Bytes Page(uint16_t count, const std::vector<Bytes> &users) {
    Bytes b(2);
    wire::StoreLE16(b.data(), count);
    for (const Bytes &u : users)
        b.insert(b.end(), u.begin(), u.end());
    return b;
}

// A password of 100 units fills its whole field and leaves no terminator. The title and the word
// at kWord14 stay zero, which the conference change test relies on when it looks for the password
// bit.
Bytes ConfBytes(uint16_t room, const std::u16string &code, const std::u16string &password) {
    Bytes b(S_CONFINFOEX::kSize);
    wire::StoreLE32(b.data() + S_CONFINFOEX::kStartTime, 0x01020304);
    wire::StoreLE16(b.data() + S_CONFINFOEX::kRoomIndex, room);
    wire::StoreLE16(b.data() + S_CONFINFOEX::kMaxUsers, 12);
    wire::StoreLE16(b.data() + S_CONFINFOEX::kCurUsers, 5);
    // All ones here, so a test that wants to see bits arriving in this word must clear it first,
    // as the conference update test does.
    wire::StoreLE32(b.data() + S_CONFINFOEX::kWord18, 0xFFFFFFFF);
    Put(b, S_CONFINFOEX::kConfCode, code);
    Put(b, S_CONFINFOEX::kPrivatePassword, password);
    return b;
}

Bytes Options() {
    S_CONFOPTION o;
    o.SetText(242, 32, u"pages.example");
    return Bytes(o.bytes.begin(), o.bytes.end());
}

// The fault of each reader for the first n bytes of its body.
struct Reader {
    const char *name;
    Bytes good;
    // The length travels apart from the body so that one signature fits a whole body and a cut
    // one.
    BodyFault (*read)(const Bytes &body, size_t n);
};

// Each reader returns its own result type; taking the reader as a template argument and returning
// only the fault gives them one function pointer type, so they fit one table and can be compared
// by address. A length of zero is passed with a null pointer, which makes the readers face an
// empty body that has no buffer.
template <auto Read> BodyFault FaultOf(const Bytes &body, size_t n) {
    return Read(n ? body.data() : nullptr, n).fault;
}

// Each body in the table has exactly the length its reader needs, so taking off a single byte must
// already be refused. A sample with spare bytes at its end would break the loop over the prefixes.
TEST(LobbyBodies, EveryPrefixOfAGoodBodyIsShortAndTheWholeIsRead) {
    const Reader readers[] = {
        {"user", UserBytes(7, 1, u"ann", u"Ann"), FaultOf<wire::ReadLobbyUser>},
        {"user page", Page(1, {UserBytes(7, 1, u"ann", u"Ann")}), FaultOf<wire::ReadUserListPage>},
        {"conference", ConfBytes(3, u"C-3", u""), FaultOf<wire::ReadConference>},
        {"conference head", Bytes(26, 0x5A), FaultOf<wire::ReadConfUpdate>},
        {"login answer", Bytes(152, 0), FaultOf<wire::ReadLoginAck>},
        {"participant", Bytes(152, 0), FaultOf<wire::ReadConfParticipant>},
        {"options", Options(), FaultOf<wire::ReadSystemOptions>},
        {"u32 answer", Bytes{1, 2, 3, 4}, FaultOf<wire::ReadU32Answer>},
    };
    for (const Reader &r : readers) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.read(r.good, r.good.size()), BodyFault::None);
        // A page's count of one makes every shorter page a count the body cannot hold.
        const BodyFault cut = r.good.size() > 2 && r.read == FaultOf<wire::ReadUserListPage>
                                  ? BodyFault::CountBeyondBody
                                  : BodyFault::Short;
        // Starts at 0, the null pointer case of FaultOf, and stops one byte before the whole body,
        // which was checked above.
        for (size_t n = 0; n < r.good.size(); ++n) {
            // A copy of n bytes instead of the long body with a smaller length: a reader that
            // looks past n then leaves the vector's contents instead of finding the real bytes
            // there.
            const Bytes prefix(r.good.begin(), r.good.begin() + static_cast<std::ptrdiff_t>(n));
            // With 0 or 1 bytes even a page has no whole count, so the fault is Short for all
            // readers. From 2 bytes on the page's count of 1 can be read, and 132 bytes of user
            // are missing from the 134 of the body, so the page reports CountBeyondBody instead.
            ASSERT_EQ(r.read(prefix, n), n < 2 ? BodyFault::Short : cut) << "prefix of " << n;
        }
    }
}

TEST(LobbyBodies, AUserReadsItsFieldsAndMustEndItsTexts) {
    // The vector made by UserBytes is gone at the end of this statement, so the checks below also
    // need the result to hold its own copy of the record.
    const auto user = wire::ReadLobbyUser(UserBytes(0x1234, 0x20, u"ann", u"Ann Lee").data(), 132);
    ASSERT_TRUE(user);
    EXPECT_EQ(user.value.UserIndex(), 0x1234);
    EXPECT_EQ(user.value.HasCamera(), 0); // only the low four bits tell a camera
    EXPECT_EQ(user.value.Id(), u"ann");
    EXPECT_EQ(user.value.Name(), u"Ann Lee");
    // 0x08 is the highest of the low four bits; the answer is 1, not the bit's own value 8. The
    // 0x20 above lies outside them and gives 0.
    EXPECT_EQ(wire::ReadLobbyUser(UserBytes(1, 0x08, u"a", u"b").data(), 132).value.HasCamera(), 1);

    // The field has 32 units. With 31 the last unit stays zero and ends the text; with 32 there is
    // no room for an end.
    const std::u16string full(32, u'x'), last31(31, u'x');
    const struct {
        const char *name;
        Bytes body;
        BodyFault want;
    } cases[] = {
        {"id of 31 units ends in its field", UserBytes(1, 0, last31, u"n"), BodyFault::None},
        {"id fills its field", UserBytes(1, 0, full, u"n"), BodyFault::Unterminated},
        {"name fills its field", UserBytes(1, 0, u"i", full), BodyFault::Unterminated},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wire::ReadLobbyUser(c.body.data(), c.body.size()).fault, c.want);
    }
}

// A refused page hands out no users at all, even when records before the bad one were sound, so a
// caller cannot take half a page for a list.
TEST(LobbyBodies, AUserPageHoldsExactlyItsCountOrIsRefusedWhole) {
    const Bytes ann = UserBytes(1, 1, u"ann", u"Ann"), bob = UserBytes(2, 0, u"bob", u"Bob");
    const Bytes badName = UserBytes(3, 0, u"cy", std::u16string(32, u'c'));
    struct Case {
        const char *name;
        Bytes body;
        BodyFault want;
        // The number of users expected in the result, which is 0 for a refused page whatever the
        // body holds.
        size_t users;
    };
    Bytes trailing = Page(2, {ann, bob});
    trailing.push_back(0xEE); // bytes behind the announced records are not read
    const Case cases[] = {
        {"empty page", Page(0, {}), BodyFault::None, 0},
        {"two users", Page(2, {ann, bob}), BodyFault::None, 2},
        {"fewer announced than held", Page(1, {ann, bob}), BodyFault::None, 1},
        {"bytes behind the records", trailing, BodyFault::None, 2},
        {"one more announced than held", Page(3, {ann, bob}), BodyFault::CountBeyondBody, 0},
        {"hostile count", Page(0xFFFF, {ann}), BodyFault::CountBeyondBody, 0},
        {"second user unterminated", Page(2, {ann, badName}), BodyFault::Unterminated, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = wire::ReadUserListPage(c.body.data(), c.body.size());
        EXPECT_EQ(page.fault, c.want);
        EXPECT_EQ(page.value.users.size(), c.users);
    }
    // badUser counts from zero: the sound ann is 0, the unterminated name belongs to record 1. The
    // length is the count's 2 bytes and two records of 132, 266 in all.
    const auto bad = wire::ReadUserListPage(Page(2, {ann, badName}).data(), 2 + 2 * 132);
    EXPECT_EQ(bad.value.badUser, 1u);
    const auto two = wire::ReadUserListPage(Page(2, {ann, bob}).data(), 2 + 2 * 132);
    ASSERT_EQ(two.value.users.size(), 2u);
    EXPECT_EQ(two.value.users[1].Id(), u"bob");
    EXPECT_EQ(two.value.users[0].HasCamera(), 1);
}

// Unlike a user's texts, an unterminated password does not refuse the record. With 100 units in
// the field of 100, the reader gives up the last unit and 99 remain; 98 and 99 units already have
// their end and come back whole.
TEST(LobbyBodies, AConferencePasswordIsCutOnlyWhenItFillsItsField) {
    const struct {
        const char *name;
        size_t units;
        size_t want;
    } cases[] = {{"98", 98, 98}, {"99", 99, 99}, {"100, no terminator", 100, 99}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes body = ConfBytes(4, u"C-4", std::u16string(c.units, u'p'));
        const auto conf = wire::ReadConference(body.data(), body.size());
        ASSERT_TRUE(conf);
        EXPECT_EQ(conf.value.Text(S_CONFINFOEX::kPrivatePassword, 100).size(), c.want);
        // Every other byte is the server's.
        for (size_t i = 0; i < body.size(); ++i)
            if (i < S_CONFINFOEX::kPrivatePassword + 198 || i >= S_CONFINFOEX::kPrivatePassword + 200) {
                // The two skipped bytes, 198 and 199 of the field, are its unit 99, the one place
                // where the reader may differ from the body.
                ASSERT_EQ(conf.value.bytes[i], body[i]) << "byte " << i;
            }
    }
}

// The conference change the client sends (title and password cut to their fields) reads back
// as sent, the rest of the record untouched.
TEST(LobbyBodies, TheConferenceChangeBodyReadsBackAsSent) {
    // The record starts with the password "old", so the case without a password also shows that
    // the sender clears the earlier text instead of leaving it.
    const Bytes record = ConfBytes(9, u"C-9", u"old");
    const struct {
        const char *name;
        std::u16string title, password, titleBack, passwordBack;
    } cases[] = {
        {"short texts", u"Weekly", u"pw", u"Weekly", u"pw"},
        {"no password", u"Open", u"", u"Open", u""},
        {"longest texts", std::u16string(128, u't'), std::u16string(99, u'p'), std::u16string(128, u't'),
         std::u16string(99, u'p')},
        {"texts over their fields", std::u16string(140, u't'), std::u16string(120, u'p'),
         std::u16string(128, u't'), std::u16string(99, u'p')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Texts over their fields are cut by the sender: 140 title units become 128 and 120
        // password units become 99, the same as the longest texts that fit.
        const Bytes sent = wire::body::ConfInfoChange(record.data(), c.title, c.password);
        const auto back = wire::ReadConference(sent.data(), sent.size());
        ASSERT_TRUE(back);
        EXPECT_EQ(back.value.Text(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits), c.titleBack);
        EXPECT_EQ(back.value.Text(S_CONFINFOEX::kPrivatePassword, S_CONFINFOEX::kPasswordUnits),
                  c.passwordBack);
        // Bit 11 of this word tells that a password is set. ConfBytes leaves the word zero, so a 1
        // here was put there by ConfInfoChange.
        EXPECT_EQ((back.value.U32(S_CONFINFOEX::kWord14) >> 11) & 1u, c.password.empty() ? 0u : 1u);
        EXPECT_EQ(back.value.U16(S_CONFINFOEX::kRoomIndex), 9);
        EXPECT_EQ(back.value.Text(S_CONFINFOEX::kConfCode, S_CONFINFOEX::kCodeUnits), u"C-9");
    }
}

// The head is 26 bytes: start time at 0, room at 4, largest and current user counts at 6 and 8,
// and a word at 18 of which three bits are taken over. The tests on `entry` show what ApplyTo may
// write.
TEST(LobbyBodies, AConferenceUpdateChangesItsCountsTimesAndCaptureBitsOnly) {
    Bytes head(26, 0);
    wire::StoreLE32(head.data() + 0, 0xA1B2C3D4);
    wire::StoreLE16(head.data() + 4, 3);
    wire::StoreLE16(head.data() + 6, 40);
    wire::StoreLE16(head.data() + 8, 17);
    wire::StoreLE32(head.data() + 18, 0xFFFFFFFF);
    const auto update = wire::ReadConfUpdate(head.data(), head.size());
    ASSERT_TRUE(update);
    EXPECT_EQ(update.value.roomIndex, 3);

    const Bytes before = ConfBytes(3, u"C-3", u"pw");
    S_CONFINFOEX entry;
    std::copy(before.begin(), before.end(), entry.bytes.begin());
    // ConfBytes filled this word with ones; cleared, it shows exactly which bits ApplyTo brings
    // over.
    entry.SetU32(S_CONFINFOEX::kWord18, 0);
    const S_CONFINFOEX old = entry;
    update.value.ApplyTo(entry);
    EXPECT_EQ(entry.U32(S_CONFINFOEX::kStartTime), 0xA1B2C3D4u);
    EXPECT_EQ(entry.U16(S_CONFINFOEX::kMaxUsers), 40);
    EXPECT_EQ(entry.U16(S_CONFINFOEX::kCurUsers), 17);
    // The head's word is 0xFFFFFFFF, yet only bits 7 to 9 arrive: 7 << 7 = 0x380.
    EXPECT_EQ(entry.U32(S_CONFINFOEX::kWord18), 7u << 7);
    // Bytes 0 to 9 are the time, the room and the counts checked by value, and 18 to 21 the word
    // above; everything else must equal the copy taken before the call.
    for (size_t i = 10; i < S_CONFINFOEX::kSize; ++i)
        if (i < 18 || i >= 22) {
            ASSERT_EQ(entry.bytes[i], old.bytes[i]) << "byte " << i;
        }
    EXPECT_EQ(entry.U16(S_CONFINFOEX::kRoomIndex), 3);
}

TEST(LobbyBodies, SmallAnswersAndTheAgendaText) {
    Bytes login(152, 0);
    // Both bytes are set, so a reader that took only the low one would answer 3.
    wire::StoreLE16(login.data() + 0, 0x0103);
    wire::StoreLE16(login.data() + 14, 77);
    wire::StoreLE16(login.data() + 18, 5);
    // 88 + 2 * 32 = 152, so this name runs to the last byte of the body and nothing behind it
    // could end it. The reader must stop at the field's size.
    Put(login, 88, std::u16string(32, u'n')); // the own name may fill its field
    const auto ack = wire::ReadLoginAck(login.data(), login.size());
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack.value.userLevel, 0x0103);
    EXPECT_EQ(ack.value.userIndex, 77);
    EXPECT_EQ(ack.value.groupCode, 5);
    EXPECT_EQ(ack.value.name, std::u16string(32, u'n'));

    Bytes participant(152, 0);
    wire::StoreLE16(participant.data() + 12, 7);
    wire::StoreLE16(participant.data() + 16, 3);
    Put(participant, 24, u"ann");
    Put(participant, 88, u"Ann");
    const auto user = wire::ReadConfParticipant(participant.data(), participant.size());
    ASSERT_TRUE(user);
    EXPECT_EQ(user.value.channel, 7);
    EXPECT_EQ(user.value.roomIndex, 3);
    EXPECT_EQ(user.value.id, u"ann");
    EXPECT_EQ(user.value.name, u"Ann");
    // The same 32 units at the same place as in the login answer, but here they are refused: a
    // participant's name must end inside its field.
    Put(participant, 88, std::u16string(32, u'A'));
    EXPECT_EQ(wire::ReadConfParticipant(participant.data(), participant.size()).fault,
              BodyFault::Unterminated);

    // Little-endian with the top bit set: the answer has to stay unsigned to read 0x8000002A.
    const Bytes room{0x2A, 0, 0, 0x80};
    EXPECT_EQ(wire::ReadU32Answer(room.data(), room.size()).value, 0x8000002Au);

    // The agenda text has no fault to report. It ends at a zero unit or at the last whole unit, so
    // of the three bytes 'A', 0, 'B' only the first two make a character.
    const struct {
        const char *name;
        Bytes body;
        std::u16string want;
    } texts[] = {
        {"no body", {}, u""},
        {"ends at its terminator", {'A', 0, 0, 0, 'B', 0}, u"A"},
        {"no terminator", {'A', 0, 'B', 0}, u"AB"},
        {"odd last byte", {'A', 0, 'B'}, u"A"},
        {"one byte", {'A'}, u""},
    };
    for (const auto &t : texts) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(wire::ReadBodyText(t.body.empty() ? nullptr : t.body.data(), t.body.size()), t.want);
    }
}

// Every key on records of all zeros and all ones: the key's bits take the value, no other bit
// of the record moves; keys that are no field leave the record as it was.
TEST(OptionKeys, EachKeyWritesItsOwnBitsAndNothingElse) {
    for (const uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
        // Runs one past both ends of a byte, so -1 and 256 must be turned down as unknown and not
        // wrapped to 255 and 0.
        for (int key = -1; key <= 256; ++key) {
            SCOPED_TRACE(testing::Message() << "key " << key << " fill " << int(fill));
            S_CONFOPTION o;
            o.bytes.fill(fill);
            o.SetU32(0, 0); // word 0 bit 12 clear: key 185 keeps its bit
            const S_CONFOPTION before = o;
            // The opposite of the fill, so a field's bits have to flip to pass. Fields in word 0
            // start at zero in both rounds and flip only in the first. Neither value is 1, the one
            // that key 129 stores differently.
            const uint32_t value = fill ? 0u : 0xFFFFFFFFu;
            const wire::OptionField *f = wire::FindOptionField(key);
            // The return value tells whether the key is known and must agree with the table
            // lookup.
            ASSERT_EQ(wire::ApplyOptionKey(o, key, value), f != nullptr);
            if (!f) {
                EXPECT_EQ(o.bytes, before.bytes);
                continue;
            }
            // A width of 2 gives 3. The shift needs widths below 32.
            const uint32_t mask = (1u << f->width) - 1u;
            EXPECT_EQ(wire::OptionBits(o, f->offset, f->shift, f->width), value & mask);
            for (size_t i = 0; i < S_CONFOPTION::kSize; ++i)
                for (unsigned bit = 0; bit < 8; ++bit) {
                    // Bits are counted little-endian through the field's bytes. For a field at
                    // byte 46 with shift 0 and width 2, bits 0 and 1 of byte 46 are inside and bit
                    // 2 is not. For bytes before the field the unsigned difference wraps to a huge
                    // number, which does no harm because inField tests i >= f->offset as well.
                    const size_t at = 8 * (i - f->offset) + bit; // bit number inside the field
                    const bool inField = i >= f->offset &&
                                         i < f->offset + wire::OptionFieldBytes(f->offset) &&
                                         at >= f->shift && at < f->shift + f->width;
                    if (!inField) {
                        ASSERT_EQ((o.bytes[i] >> bit) & 1, (before.bytes[i] >> bit) & 1)
                            << "byte " << i << " bit " << bit;
                    }
                }
        }
    }
}

// Two keys do not simply store their value: key 129 turns 1 into 3 and keeps 2, and key 185 looks
// at word 0 first.
TEST(OptionKeys, MediaShareOneIsThreeAndSecondVideoYieldsToWordZero) {
    S_CONFOPTION o;
    ASSERT_TRUE(wire::ApplyOptionKey(o, 129, 1));
    EXPECT_EQ(wire::OptionBits(o, 46, 0, 2), 3u);
    ASSERT_TRUE(wire::ApplyOptionKey(o, 129, 2));
    EXPECT_EQ(wire::OptionBits(o, 46, 0, 2), 2u);
    o.SetU32(0, o.U32(0) | 1u << 12);
    // The key counts as applied although bit 12 of word 0 holds its bit at zero, so a true result
    // does not prove that the value was stored.
    ASSERT_TRUE(wire::ApplyOptionKey(o, 185, 1));
    EXPECT_EQ(o.U8(306) & 1u, 0u);
    // With bit 12 clear again the same call sets the bit, so the order matters when both come from
    // the server: word 0 must be right before key 185 is applied.
    o.SetU32(0, o.U32(0) & ~(1u << 12));
    ASSERT_TRUE(wire::ApplyOptionKey(o, 185, 1));
    EXPECT_EQ(o.U8(306) & 1u, 1u);
}

} // namespace
