// The bodies of the server's lobby messages read from the bytes that arrived. Each reader takes
// the body and the length actually received (a missing body is a length of 0), reads nothing
// beyond it, and either gives the values or says why the body is refused, so the handler can
// log and drop it whole. Portable: no windows.h.
#pragma once

#include "ConfRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wire {

enum class BodyFault : uint8_t {
    None,
    Short,           // fewer bytes than the body's fixed part
    Unterminated,    // an id or name fills its whole field with no terminator
    CountBeyondBody, // a list page announces more records than it holds
};

template <class T> struct BodyRead {
    BodyFault fault = BodyFault::Short;
    T value{};
    explicit operator bool() const { return fault == BodyFault::None; }
};

// Least sizes of the bodies that are not whole records.
constexpr size_t kLoginAckBytes = 152;   // 201: name (32 units) at 88
constexpr size_t kConfUserBytes = 152;   // 251: name (32 units) at 88
constexpr size_t kUserPageHeadBytes = 2; // 231: the count of the records that follow

// 100 and 101: one lobby user whose id and name end inside their fields.
BodyRead<S_ENTIRE_USER> ReadLobbyUser(const uint8_t *body, size_t length);

// 231: a page of the user list, u16 count then that many users. A count the body cannot hold
// refuses the page before anything is read or allocated; so does any user that is refused.
struct UserListPage {
    uint16_t count = 0; // as announced
    size_t badUser = 0; // with Unterminated: the first record at fault
    std::vector<S_ENTIRE_USER> users;
};
BodyRead<UserListPage> ReadUserListPage(const uint8_t *body, size_t length);

// 241 and 303: one conference for the lobby list. A private password that fills its field is
// cut to the 99 characters the page's field holds.
BodyRead<S_CONFINFOEX> ReadConference(const uint8_t *body, size_t length);

// 120: the head of a listed conference whose counts and times changed.
struct ConfUpdate {
    uint16_t roomIndex = 0, maxUsers = 0, curUsers = 0;
    uint32_t startTime = 0, word18 = 0;
    // Copies the changed values into the list entry: the counts, the start time and the
    // capture bits 7..9 of W18; nothing else of the entry changes.
    void ApplyTo(S_CONFINFOEX &entry) const;
};
BodyRead<ConfUpdate> ReadConfUpdate(const uint8_t *body, size_t length);

// 201: the own user as the server sees it.
struct LoginAck {
    uint16_t userLevel = 0, userIndex = 0, groupCode = 0;
    std::u16string name;
};
BodyRead<LoginAck> ReadLoginAck(const uint8_t *body, size_t length);

// 251: one participant of a conference, whose id and name end inside their fields.
struct ConfParticipant {
    uint16_t channel = 0, roomIndex = 0;
    std::u16string id, name;
};
BodyRead<ConfParticipant> ReadConfParticipant(const uint8_t *body, size_t length);

// 11: the system options.
BodyRead<S_CONFOPTION> ReadSystemOptions(const uint8_t *body, size_t length);

// 271: a u32 answer.
BodyRead<uint32_t> ReadU32Answer(const uint8_t *body, size_t length);

// 261: the UTF-16 text up to its first zero unit or the end of the body; an odd last byte is
// not a unit.
std::u16string ReadBodyText(const uint8_t *body, size_t length);

} // namespace wire
