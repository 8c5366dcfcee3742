// libFuzzer target for the readers of the server's lobby bodies: every input is handed, as it
// is, to every reader (a missing body when it is empty), and each answer is checked against
// what the bytes say: refused exactly when too short, unterminated or over-counted, values
// equal to the bytes, list pages never holding more records than the input has room for.
// Where the client has a writer the value goes back through it and must read back the same:
// the conference change body, the user record's own setters, the option keys. The bytes
// behind a conference or an options record feed those writers (texts, then key and value
// pairs). Reads outside the input are AddressSanitizer's to catch.
#include "net/wire/SenderBodies.h"
#include "net/wire/WireBytes.h"
#include "session/wire/LobbyBodies.h"
#include "session/wire/OptionKeys.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using wire::BodyFault;

void Require(bool holds, const char *what) {
    if (holds)
        return;
    std::fprintf(stderr, "lobby body fuzz: %s\n", what);
    std::abort();
}

// The input seen as UTF-16 units from byte `at`, for at most `units` units: the text before the
// first zero unit, and whether that zero was there.
struct FieldText {
    std::u16string text;
    bool ended = false;
};
FieldText UnitsAt(const uint8_t *data, size_t at, size_t units) {
    FieldText f;
    while (units-- > 0) {
        const char16_t c = static_cast<char16_t>(data[at] | data[at + 1] << 8);
        at += 2;
        if (c == 0) {
            f.ended = true;
            break;
        }
        f.text += c;
    }
    return f;
}

// True when the body is below the reader's least size, which the reader must have refused as
// short.
bool TooShort(BodyFault fault, size_t size, size_t least) {
    if (size >= least)
        return false;
    Require(fault == BodyFault::Short, "a body below its least size is refused as short");
    return true;
}

bool SameBytes(const uint8_t *a, const uint8_t *b, size_t n) {
    return n == 0 || std::memcmp(a, b, n) == 0;
}

void CheckUser(const uint8_t *data, size_t size) {
    const auto r = wire::ReadLobbyUser(data, size);
    if (TooShort(r.fault, size, S_ENTIRE_USER::kSize))
        return;
    const FieldText id = UnitsAt(data, S_ENTIRE_USER::kIdOffset, 32),
                    name = UnitsAt(data, S_ENTIRE_USER::kNameOffset, 32);
    Require(r.fault == (id.ended && name.ended ? BodyFault::None : BodyFault::Unterminated),
            "a user is refused exactly when a text has no end");
    if (!r)
        return;
    const S_ENTIRE_USER &u = r.value;
    Require(SameBytes(u.bytes.data(), data, S_ENTIRE_USER::kSize), "a user keeps the server's bytes");
    Require(u.Id() == id.text && u.Name() == name.text, "a user's texts are the field's units");

    // The record's own setters write it back readably.
    S_ENTIRE_USER w;
    w.SetU16(S_ENTIRE_USER::kUserIndex, u.UserIndex());
    w.SetU8(S_ENTIRE_USER::kFlags, u.U8(S_ENTIRE_USER::kFlags));
    w.SetText(S_ENTIRE_USER::kIdOffset, S_ENTIRE_USER::kTextUnits, u.Id());
    w.SetText(S_ENTIRE_USER::kNameOffset, S_ENTIRE_USER::kTextUnits, u.Name());
    const auto back = wire::ReadLobbyUser(w.bytes.data(), w.bytes.size());
    Require(back && back.value.Id() == u.Id() && back.value.Name() == u.Name() &&
                back.value.UserIndex() == u.UserIndex() && back.value.HasCamera() == u.HasCamera(),
            "a user written back reads the same");
}

void CheckUserPage(const uint8_t *data, size_t size) {
    const auto r = wire::ReadUserListPage(data, size);
    const size_t room = size < 2 ? 0 : (size - 2) / S_ENTIRE_USER::kSize;
    Require(r.value.users.size() <= room, "a page never holds more users than its bytes");
    if (TooShort(r.fault, size, 2))
        return;
    const size_t count = wire::LoadLE16(data);
    Require(r.value.count == count, "the page's count is the announced one");
    if (count > room) {
        Require(r.fault == BodyFault::CountBeyondBody && r.value.users.empty(),
                "a count beyond the body refuses the page");
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 2 + i * S_ENTIRE_USER::kSize;
        if (!UnitsAt(data, at + S_ENTIRE_USER::kIdOffset, 32).ended ||
            !UnitsAt(data, at + S_ENTIRE_USER::kNameOffset, 32).ended) {
            Require(r.fault == BodyFault::Unterminated && r.value.badUser == i && r.value.users.empty(),
                    "the first unterminated user refuses the page and is named");
            return;
        }
    }
    Require(r.fault == BodyFault::None && r.value.users.size() == count, "a sound page gives every user");
    for (size_t i = 0; i < count; ++i)
        Require(SameBytes(r.value.users[i].bytes.data(), data + 2 + i * S_ENTIRE_USER::kSize,
                          S_ENTIRE_USER::kSize),
                "each user of a page is its own bytes");
}

void CheckConference(const uint8_t *data, size_t size) {
    using C = S_CONFINFOEX;
    const auto r = wire::ReadConference(data, size);
    if (TooShort(r.fault, size, C::kSize))
        return;
    Require(static_cast<bool>(r), "a whole conference is read");
    const size_t lastUnit = C::kPrivatePassword + 2 * (C::kPasswordUnits - 1);
    const bool cut = !UnitsAt(data, C::kPrivatePassword, C::kPasswordUnits).ended;
    Require(SameBytes(r.value.bytes.data(), data, lastUnit) &&
                SameBytes(r.value.bytes.data() + lastUnit + 2, data + lastUnit + 2, C::kSize - lastUnit - 2),
            "a conference keeps the server's bytes outside the password's last unit");
    Require(r.value.U16(lastUnit) == (cut ? 0 : wire::LoadLE16(data + lastUnit)),
            "only a password that fills its field is cut");
    Require(r.value.Text(C::kPrivatePassword, C::kPasswordUnits).size() < C::kPasswordUnits,
            "a listed password holds at most 99 characters");

    // The bytes behind the record: a title, a zero unit, a password.
    const size_t tailUnits = (size - C::kSize) / 2;
    const FieldText title = UnitsAt(data, C::kSize, tailUnits);
    const size_t afterTitle = C::kSize + 2 * (title.text.size() + (title.ended ? 1 : 0));
    const FieldText password = UnitsAt(data, afterTitle, (size - afterTitle) / 2);
    const wire::Bytes sent = wire::body::ConfInfoChange(r.value.bytes.data(), title.text, password.text);
    const auto back = wire::ReadConference(sent.data(), sent.size());
    Require(back && sent.size() == C::kSize, "the conference change body reads as a conference");
    Require(back.value.Text(C::kTitle, C::kTitleUnits) == title.text.substr(0, C::kTitleUnits),
            "the sent title reads back cut to its field");
    Require(back.value.Text(C::kPrivatePassword, C::kPasswordUnits) ==
                password.text.substr(0, C::kPasswordUnits - 1),
            "the sent password reads back cut to 99 characters");
    Require(((back.value.U32(C::kWord14) >> 11) & 1u) == (password.text.empty() ? 0u : 1u),
            "the password bit follows the sent password");
    S_CONFINFOEX expected = r.value;
    expected.SetU32(C::kWord14, back.value.U32(C::kWord14));
    Require(((expected.U32(C::kWord14) ^ r.value.U32(C::kWord14)) & ~(1u << 11)) == 0,
            "the change body keeps W14 but for the password bit");
    Require(SameBytes(back.value.bytes.data(), expected.bytes.data(), C::kPrivatePassword) &&
                SameBytes(back.value.bytes.data() + C::kConfCode, expected.bytes.data() + C::kConfCode,
                          C::kTitle - C::kConfCode),
            "the change body keeps every byte but the title and the password");
}

void CheckConfUpdate(const uint8_t *data, size_t size) {
    using C = S_CONFINFOEX;
    const auto r = wire::ReadConfUpdate(data, size);
    if (TooShort(r.fault, size, S_CONFINFO::kSize))
        return;
    const wire::ConfUpdate &u = r.value;
    Require(r && u.startTime == wire::LoadLE32(data) && u.roomIndex == wire::LoadLE16(data + 4) &&
                u.maxUsers == wire::LoadLE16(data + 6) && u.curUsers == wire::LoadLE16(data + 8) &&
                u.word18 == wire::LoadLE32(data + 18),
            "a head gives its counts, time and W18");
    // A list entry made of the input's bytes over and over takes the update.
    S_CONFINFOEX entry;
    for (size_t i = 0; i < C::kSize; ++i)
        entry.bytes[i] = data[(i * 7) % size];
    const S_CONFINFOEX old = entry;
    u.ApplyTo(entry);
    constexpr uint32_t kCapture = 7u << 7;
    Require(entry.U32(C::kStartTime) == u.startTime && entry.U16(C::kMaxUsers) == u.maxUsers &&
                entry.U16(C::kCurUsers) == u.curUsers &&
                entry.U32(C::kWord18) == ((old.U32(C::kWord18) & ~kCapture) | (u.word18 & kCapture)),
            "an update sets the counts, the time and the capture bits");
    Require(SameBytes(entry.bytes.data() + 4, old.bytes.data() + 4, 2) &&
                SameBytes(entry.bytes.data() + 10, old.bytes.data() + 10, 8) &&
                SameBytes(entry.bytes.data() + 22, old.bytes.data() + 22, C::kSize - 22),
            "an update leaves the rest of the entry alone");
}

void CheckLoginAck(const uint8_t *data, size_t size) {
    const auto ack = wire::ReadLoginAck(data, size);
    if (TooShort(ack.fault, size, wire::kLoginAckBytes))
        return;
    Require(ack && ack.value.userLevel == wire::LoadLE16(data) &&
                ack.value.userIndex == wire::LoadLE16(data + 14) &&
                ack.value.groupCode == wire::LoadLE16(data + 18) &&
                ack.value.name == UnitsAt(data, 88, 32).text,
            "a login answer gives its fields");
}

void CheckParticipant(const uint8_t *data, size_t size) {
    const auto user = wire::ReadConfParticipant(data, size);
    if (TooShort(user.fault, size, wire::kConfUserBytes))
        return;
    const FieldText id = UnitsAt(data, 24, 32), name = UnitsAt(data, 88, 32);
    Require(user.fault == (id.ended && name.ended ? BodyFault::None : BodyFault::Unterminated),
            "a participant is refused exactly when a text has no end");
    Require(!user || (user.value.channel == wire::LoadLE16(data + 12) &&
                      user.value.roomIndex == wire::LoadLE16(data + 16) && user.value.id == id.text &&
                      user.value.name == name.text),
            "a participant gives its fields");
}

void CheckAnswers(const uint8_t *data, size_t size) {
    const auto room = wire::ReadU32Answer(data, size);
    if (!TooShort(room.fault, size, 4))
        Require(room && room.value == wire::LoadLE32(data), "a u32 answer is its first four bytes");

    const std::u16string text = wire::ReadBodyText(data, size);
    Require(text.size() <= size / 2 && text == UnitsAt(data, 0, size / 2).text,
            "the agenda text is the body's units before the first zero");
}

// The key's field must lie inside the record and inside its storage: a bad row of the key
// table would shift past a word or write a neighbour.
void CheckOptionField(const wire::OptionField &f) {
    const size_t bytes = wire::OptionFieldBytes(f.offset);
    Require(f.width >= 1 && f.width < 32 && f.shift + f.width <= 8 * bytes &&
                f.offset + bytes <= S_CONFOPTION::kSize,
            "an option field lies inside its storage");
}

void CheckOptions(const uint8_t *data, size_t size) {
    const auto r = wire::ReadSystemOptions(data, size);
    if (TooShort(r.fault, size, S_CONFOPTION::kSize))
        return;
    Require(r && SameBytes(r.value.bytes.data(), data, S_CONFOPTION::kSize),
            "options keep the server's bytes");

    // The bytes behind the record: key (one byte) and value (u32) pairs of the page.
    S_CONFOPTION o = r.value;
    for (size_t at = S_CONFOPTION::kSize; at + 5 <= size; at += 5) {
        const int key = data[at];
        const uint32_t value = wire::LoadLE32(data + at + 1);
        const S_CONFOPTION before = o;
        const wire::OptionField *f = wire::FindOptionField(key);
        Require(wire::ApplyOptionKey(o, key, value) == (f != nullptr),
                "a key applies exactly when it is a field");
        if (!f) {
            Require(o.bytes == before.bytes, "a key that is no field changes nothing");
            continue;
        }
        CheckOptionField(*f);
        const uint32_t mask = (1u << f->width) - 1u;
        uint32_t want = value & mask;
        if (key == 129 && want == 1)
            want = 3;
        if (key == 185 && (before.U32(0) & (1u << 12)))
            want = 0;
        Require(wire::OptionBits(o, f->offset, f->shift, f->width) == want,
                "a key's field reads back its value");
        const size_t bytes = wire::OptionFieldBytes(f->offset);
        Require(SameBytes(o.bytes.data(), before.bytes.data(), f->offset) &&
                    SameBytes(o.bytes.data() + f->offset + bytes, before.bytes.data() + f->offset + bytes,
                              S_CONFOPTION::kSize - f->offset - bytes),
                "a key writes no byte outside its field");
        const uint32_t others = ~(mask << f->shift);
        Require(((bytes == 1 ? o.U8(f->offset) : o.U32(f->offset)) & others) ==
                    ((bytes == 1 ? before.U8(f->offset) : before.U32(f->offset)) & others),
                "a key keeps the other bits of its field");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // An empty input is a message that came without a body.
    const uint8_t *body = size ? data : nullptr;
    CheckUser(body, size);
    CheckUserPage(body, size);
    CheckConference(body, size);
    CheckConfUpdate(body, size);
    CheckLoginAck(body, size);
    CheckParticipant(body, size);
    CheckAnswers(body, size);
    CheckOptions(body, size);
    return 0;
}
