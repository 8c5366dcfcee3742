// Record bodies of old conference record files turned into today's layouts: conference records
// (texts were ANSI before 5600, the option words moved), channel records, chat records, board
// packets, camera words and the conference state of files before 5504. Each conversion is a
// pure function over the stored bytes; a body too short for its old layout gives nothing.
// Portable: no windows.h; ANSI text is widened by the decoder the caller gives.
#pragma once

#include "record/wire/RecordFile.h"
#include "session/wire/ConfRecords.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace wire::record {

enum class ConfLayout { None, K1, K2a, K2b, K3 };
enum class ChannelLayout { None, Undefined, H1a, H1b, H2 };

ConfLayout ConfLayoutFor(uint16_t version);
ChannelLayout ChannelLayoutFor(uint16_t version);
// 0 none, 1 ANSI chat (before 5600), 2 the 5600 to 5723 form.
int ChatLayoutFor(uint16_t version);
inline bool NeedsBoardConversion(uint16_t version) {
    return version <= 5599;
}
inline bool NeedsOldState(uint16_t version) {
    return version < 5504;
}
// Codes whose body is a conference record (or its head) in old files.
bool IsConfRecordCode(uint16_t code);
bool IsConfHeadOnlyCode(uint16_t code);
bool IsChannelRecordCode(uint16_t code);

// Old conference record (or head alone) -> a reset S_CONFINFOEX carrying it.
std::optional<S_CONFINFOEX> ConvertConfRecord(const uint8_t *body, size_t length, ConfLayout layout,
                                              bool headOnly, const AnsiDecoder &ansi);
// Camera words of 470 and 471, changed in place.
void ConvertCameraWord(uint8_t *body, size_t length, ConfLayout layout);
// A channel record as the player hands it on: converted from its old layout, or today's layout
// copied over a fresh record. Nothing for the layout of files before 5382, which has no
// defined conversion, and for bodies too short for their layout.
std::optional<S_CHANNELSTATE> ChannelRecordFromBody(uint16_t version, const uint8_t *body, size_t length,
                                                    const AnsiDecoder &ansi);

// Six hexadecimal digits RRGGBB as a COLORREF (red in the low byte); a bad digit counts 0.
uint32_t HexStringToColor(const char16_t *text);
// An old chat record -> {u16 user index; u16 text bytes; u32 colour; UTF-16 text}. Nothing when
// the body is shorter than its own length field says or holds no colour.
std::optional<Bytes> ConvertChatRecord(const uint8_t *body, size_t length, int chatLayout,
                                       const std::function<uint16_t(uint16_t channel)> &userIndexOf,
                                       const AnsiDecoder &ansi);
// An old board packet (40-byte head) -> today's (72-byte head). Nothing for types 0 and above
// 91 and for packets shorter than their head.
std::optional<Bytes> ConvertOldBoardPacket(const uint8_t *body, size_t length, const AnsiDecoder &ansi);

// The conference state of files before 5504: from 301 (u16 at +12) and from 532/533.
struct OldConfState {
    uint32_t words[3] = {};
};
// True when the code changed the state.
bool ApplyOldStateRecord(uint16_t code, const uint8_t *body, size_t length, OldConfState &state);

} // namespace wire::record
