/*
 * Turns received lobby bodies into values through one pattern: ReadFixed checks the pointer and
 * least length, then a reader-specific lambda checks the contents and copies them. Because the
 * length is settled first, the lambdas use fixed offsets without further tests. Bytes beyond the
 * fixed part are ignored, except by the user list, which measures its count against them.
 * ReadBodyText stands apart: it has no least length and reports no fault.
 */
#include "LobbyBodies.h"

#include "net/wire/WireBytes.h"

#include <algorithm>

namespace wire {

namespace {
// True when the UTF-16 field of `units` units at p holds a zero unit.
bool FieldEnds(const uint8_t *p, size_t units) {
    for (size_t i = 0; i < units; ++i)
        if (LoadLE16(p + 2 * i) == 0)
            return true;
    return false;
}

// The caller must have checked that kSize bytes are present; the copy itself has no bound.
template <class Record> Record CopyRecord(const uint8_t *body) {
    Record r;
    std::copy(body, body + Record::kSize, r.bytes.begin());
    return r;
}

// The reading of a body with a fixed least size: a missing or shorter body is refused as
// short; otherwise `fill` reads the value and gives the fault, if any.
template <class T, class Fill>
BodyRead<T> ReadFixed(const uint8_t *body, size_t length, size_t least, Fill fill) {
    // Starts out as Short, so a body that fails the test needs no further assignment and keeps its
    // default value.
    BodyRead<T> r;
    if (body != nullptr && length >= least)
        r.fault = fill(r.value);
    return r;
}

// The user of the first S_ENTIRE_USER::kSize bytes at `body`, which the caller has checked.
BodyFault UserAt(const uint8_t *body, S_ENTIRE_USER &user) {
    // Both fields are checked before the copy, so a refused record leaves the output user
    // untouched.
    if (!FieldEnds(body + S_ENTIRE_USER::kIdOffset, S_ENTIRE_USER::kTextUnits) ||
        !FieldEnds(body + S_ENTIRE_USER::kNameOffset, S_ENTIRE_USER::kTextUnits))
        return BodyFault::Unterminated;
    user = CopyRecord<S_ENTIRE_USER>(body);
    return BodyFault::None;
}
} // namespace

BodyRead<S_ENTIRE_USER> ReadLobbyUser(const uint8_t *body, size_t length) {
    return ReadFixed<S_ENTIRE_USER>(body, length, S_ENTIRE_USER::kSize,
                                    [&](S_ENTIRE_USER &user) { return UserAt(body, user); });
}

BodyRead<UserListPage> ReadUserListPage(const uint8_t *body, size_t length) {
    return ReadFixed<UserListPage>(body, length, kUserPageHeadBytes, [&](UserListPage &page) {
        // The subtraction can't wrap, since ReadFixed has already required the two head bytes.
        // With 270 bytes, 268 / 132 gives room for 2 users: a count of 3 is refused, and a count
        // of 2 passes with 4 bytes left over.
        page.count = LoadLE16(body);
        // Written as a division so a hostile count can never overflow the test.
        if (page.count > (length - kUserPageHeadBytes) / S_ENTIRE_USER::kSize)
            return BodyFault::CountBeyondBody;
        page.users.resize(page.count);
        for (size_t i = 0; i < page.count; ++i) {
            const BodyFault fault =
                UserAt(body + kUserPageHeadBytes + i * S_ENTIRE_USER::kSize, page.users[i]);
            // One bad record drops the users already read too, so no partial page gets out. The
            // count and badUser remain for the log.
            if (fault != BodyFault::None) {
                page.badUser = i;
                page.users.clear();
                return fault;
            }
        }
        return BodyFault::None;
    });
}

BodyRead<S_CONFINFOEX> ReadConference(const uint8_t *body, size_t length) {
    return ReadFixed<S_CONFINFOEX>(body, length, S_CONFINFOEX::kSize, [&](S_CONFINFOEX &conf) {
        using C = S_CONFINFOEX;
        conf = CopyRecord<C>(body);
        // Text gives 100 units only when no zero was found. The last unit, at offset 154 + 198 =
        // 352, is then overwritten with zero; this fault is repaired rather than refused.
        if (conf.Text(C::kPrivatePassword, C::kPasswordUnits).size() >= C::kPasswordUnits)
            conf.SetU16(C::kPrivatePassword + 2 * (C::kPasswordUnits - 1), 0);
        return BodyFault::None;
    });
}

void ConfUpdate::ApplyTo(S_CONFINFOEX &entry) const {
    constexpr uint32_t kCaptureBits = 7u << 7;
    entry.SetU16(S_CONFINFOEX::kCurUsers, curUsers);
    entry.SetU32(S_CONFINFOEX::kStartTime, startTime);
    entry.SetU16(S_CONFINFOEX::kMaxUsers, maxUsers);
    // Only the capture bits, mask 0x380, come from the update. An entry of 0x90 with an update of
    // 0x100 keeps 0x10 and becomes 0x110.
    const uint32_t w18 = entry.U32(S_CONFINFOEX::kWord18);
    entry.SetU32(S_CONFINFOEX::kWord18, (w18 & ~kCaptureBits) | (word18 & kCaptureBits));
}

// The body is just the 26-byte head, but the full record's offsets fit because it begins with the
// same head. roomIndex tells which entry is meant; ApplyTo doesn't write it.
BodyRead<ConfUpdate> ReadConfUpdate(const uint8_t *body, size_t length) {
    return ReadFixed<ConfUpdate>(body, length, S_CONFINFO::kSize, [&](ConfUpdate &u) {
        u.startTime = LoadLE32(body + S_CONFINFOEX::kStartTime);
        u.roomIndex = LoadLE16(body + S_CONFINFOEX::kRoomIndex);
        u.maxUsers = LoadLE16(body + S_CONFINFOEX::kMaxUsers);
        u.curUsers = LoadLE16(body + S_CONFINFOEX::kCurUsers);
        u.word18 = LoadLE32(body + S_CONFINFOEX::kWord18);
        return BodyFault::None;
    });
}

BodyRead<LoginAck> ReadLoginAck(const uint8_t *body, size_t length) {
    return ReadFixed<LoginAck>(body, length, kLoginAckBytes, [&](LoginAck &ack) {
        ack.userLevel = LoadLE16(body + 0);
        ack.userIndex = LoadLE16(body + 14);
        ack.groupCode = LoadLE16(body + 18);
        // The name field ends exactly at byte 152, the least length. A missing terminator is not a
        // fault here, since the read is limited to 32 units.
        ack.name = LoadUtf16Field(body + 88, 32);
        return BodyFault::None;
    });
}

BodyRead<ConfParticipant> ReadConfParticipant(const uint8_t *body, size_t length) {
    return ReadFixed<ConfParticipant>(body, length, kConfUserBytes, [&](ConfParticipant &user) {
        // The id takes bytes 24 to 87 and the name 88 to 151, so the required 152 bytes cover both
        // scans.
        if (!FieldEnds(body + 24, 32) || !FieldEnds(body + 88, 32))
            return BodyFault::Unterminated;
        user.channel = LoadLE16(body + 12);
        user.roomIndex = LoadLE16(body + 16);
        user.id = LoadUtf16Field(body + 24, 32);
        user.name = LoadUtf16Field(body + 88, 32);
        return BodyFault::None;
    });
}

BodyRead<S_CONFOPTION> ReadSystemOptions(const uint8_t *body, size_t length) {
    return ReadFixed<S_CONFOPTION>(body, length, S_CONFOPTION::kSize, [&](S_CONFOPTION &options) {
        // The received bytes replace all the defaults set by the constructor.
        options = CopyRecord<S_CONFOPTION>(body);
        return BodyFault::None;
    });
}

BodyRead<uint32_t> ReadU32Answer(const uint8_t *body, size_t length) {
    return ReadFixed<uint32_t>(body, length, 4, [&](uint32_t &value) {
        value = LoadLE32(body);
        return BodyFault::None;
    });
}

std::u16string ReadBodyText(const uint8_t *body, size_t length) {
    return body ? LoadUtf16Field(body, length / 2) : std::u16string();
}

} // namespace wire
