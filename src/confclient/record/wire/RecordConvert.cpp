/*
 * Converts record bodies stored by older versions into the current structures. The file's version
 * is first mapped to a layout, and the layout then fixes the minimum length, the field offsets and
 * the place of each option bit. Most conversions fill a new object and leave the input alone;
 * ConvertCameraWord edits the body itself, and ApplyOldStateRecord updates a state the caller
 * keeps from record to record.
 */
#include "record/wire/RecordConvert.h"

#include "net/wire/WireBytes.h"

#include <algorithm>
#include <cstring>

namespace wire::record {
namespace {

uint32_t Bits(uint32_t word, int from, int count) {
    // Shifting a 32-bit 1 by 32 is undefined, so a full-width count gets its mask directly.
    // Bits(0x1234, 8, 4) is 2.
    return (word >> from) & ((count >= 32) ? 0xFFFFFFFFu : ((1u << count) - 1));
}

// Bits of `word` at [from, from+count) become `value`'s low `count` bits.
uint32_t WithBits(uint32_t word, int from, int count, uint32_t value) {
    // `count` must stay below 32 here. The mask also cuts a `value` that is wider than its field,
    // so neighbouring bits survive.
    const uint32_t mask = ((1u << count) - 1) << from;
    return (word & ~mask) | ((value << from) & mask);
}

std::u16string Ansi(const AnsiDecoder &ansi, const uint8_t *p, size_t field) {
    // The field's width bounds the search for the terminator, so a text that fills its field
    // completely is taken whole and nothing behind it is read.
    return ansi(p, strnlen(reinterpret_cast<const char *>(p), field));
}

// Applies to K1 records alone. Several old numbers fall together, such as 3 and 101 on 2, so the
// mapping cannot be reversed; numbers not listed pass through.
uint8_t RenumberK1RoomType(uint8_t type) {
    switch (type) {
    case 12:
        return 13;
    case 3:
    case 101:
        return 2;
    case 102:
        return 14;
    case 103:
    case 104:
        return 4;
    case 105:
        return 27;
    default:
        return type;
    }
}

struct ConfTexts {
    size_t id, name, password, code, title;
};
// The text block has the same shape in each layout and only starts later: at 18, 26 or 30. Field
// widths of 32, 32, 100, 32 and 128 bytes lead from one offset to the next, ending at 342 for K1.
ConfTexts TextOffsets(ConfLayout layout) {
    switch (layout) {
    case ConfLayout::K1:
        return {18, 50, 82, 182, 214};
    case ConfLayout::K3:
        return {30, 62, 94, 194, 226};
    default:
        return {26, 58, 90, 190, 222};
    }
}

} // namespace

ConfLayout ConfLayoutFor(uint16_t v) {
    if (v < 5203 || v >= 5600)
        return ConfLayout::None;
    if (v <= 5384)
        return ConfLayout::K1;
    // This range lies inside the K2a range below, so it must be tested first: 5430 is K2b, 5440 is
    // K2a and 5445 is K3.
    if (v >= 5427 && v <= 5431)
        return ConfLayout::K2b;
    if (v <= 5444)
        return ConfLayout::K2a;
    return ConfLayout::K3;
}

ChannelLayout ChannelLayoutFor(uint16_t v) {
    if (v >= 5600)
        return ChannelLayout::None;
    // The limit differs from the one for conference records: versions 5382 to 5384 pair a K1
    // conference record with an H1a channel record.
    if (v <= 5381)
        return ChannelLayout::Undefined;
    if (v >= 5427 && v <= 5431)
        return ChannelLayout::H1b;
    if (v <= 5444)
        return ChannelLayout::H1a;
    return ChannelLayout::H2;
}

int ChatLayoutFor(uint16_t v) {
    if (v < 5600)
        return 1;
    return v <= 5723 ? 2 : 0;
}

bool IsConfRecordCode(uint16_t code) {
    return code == 301 || code == 303 || code == 371 || IsConfHeadOnlyCode(code);
}
bool IsConfHeadOnlyCode(uint16_t code) {
    return code == 382 || code == 421 || code == 430 || code == 431;
}
bool IsChannelRecordCode(uint16_t code) {
    return code == 321 || code == 323 || code == 332 || code == 400;
}

std::optional<S_CONFINFOEX> ConvertConfRecord(const uint8_t *body, size_t length, ConfLayout layout,
                                              bool headOnly, const AnsiDecoder &ansi) {
    // A head ends where the texts begin; a full record adds 324 bytes of text in every layout, as
    // in 342 - 18.
    size_t need = 0;
    switch (layout) {
    case ConfLayout::K1:
        need = headOnly ? 18 : 342;
        break;
    case ConfLayout::K2a:
    case ConfLayout::K2b:
        need = headOnly ? 26 : 350;
        break;
    case ConfLayout::K3:
        need = headOnly ? 30 : 354;
        break;
    case ConfLayout::None:
        return std::nullopt;
    }
    if (length < need)
        return std::nullopt;
    S_CONFINFOEX out;
    out.SetU32(0, LoadLE32(body));
    // The first 14 bytes lie at the same offsets in the old and the new record.
    for (size_t at : {4, 6, 8, 10, 12})
        out.SetU16(at, LoadLE16(body + at));

    const uint32_t old14 = LoadLE32(body + 14);
    uint8_t roomType = static_cast<uint8_t>(old14);
    if (layout == ConfLayout::K1)
        roomType = RenumberK1RoomType(roomType);
    uint32_t w14 = roomType;
    // Bits 8 to 11 stay in place, while the 15 bits from 13 move up by one, so old bit 13 arrives
    // at bit 14. Old bit 12 is left out here and goes into the word at 22.
    w14 |= Bits(old14, 8, 4) << 8;
    w14 |= Bits(old14, 13, 15) << 14;
    // A two-bit value shrinks to one flag: 1 sets it, while 0, 2 and 3 leave it clear.
    if (Bits(old14, 28, 2) == 1)
        w14 |= 1u << 31;
    out.SetU32(14, w14);

    // The three bits are cleared first, so that the old single bit alone decides their value.
    uint32_t w22 = WithBits(out.U32(22), 12, 3, 0);
    w22 |= Bits(old14, 12, 1) << 12;
    if (layout == ConfLayout::K3)
        w22 &= ~(1u << 2);
    out.SetU32(22, w22);

    uint32_t w18 = out.U32(18);
    // K1 has no option word at 18: its texts begin there, and a K1 head has already ended, so a
    // read would leave the body.
    const uint32_t old18 = layout == ConfLayout::K1 ? 0 : LoadLE32(body + 18);
    switch (layout) {
    case ConfLayout::K1:
        // With nothing stored, K1 options are derived from the room type. The low four bits end as
        // 2 for type 10 and as 1 for any other.
        w18 = (w18 | 0x10) & ~0x20u;
        w18 = roomType == 10 ? ((w18 & ~0xDu) | 0x2) : ((w18 & ~0xEu) | 0x1);
        break;
    case ConfLayout::K2a:
        // Bit 6 is new and set, so the old bits from 6 upward move up by one to make room: old bit
        // 6 becomes bit 7. Bit 31 keeps the value of the fresh record.
        w18 = (w18 & 0x80000000u) | Bits(old18, 0, 6) | 0x40 | (Bits(old18, 6, 24) << 7);
        break;
    case ConfLayout::K2b:
        // The low seven bits alone are taken over; the others keep their reset values.
        w18 = WithBits(w18, 0, 7, old18);
        break;
    case ConfLayout::K3:
        // The old bits already have their places; bit 6 is forced on and bit 31 again comes from
        // the fresh record.
        w18 = (old18 & ~0x80000040u) | 0x40 | (w18 & 0x80000000u);
        break;
    case ConfLayout::None:
        break;
    }
    out.SetU32(18, w18);

    if (!headOnly) {
        const ConfTexts t = TextOffsets(layout);
        out.SetText(S_CONFINFOEX::kOpenerId, S_CONFINFOEX::kIdUnits, Ansi(ansi, body + t.id, 32));
        out.SetText(S_CONFINFOEX::kOpenerName, S_CONFINFOEX::kNameUnits, Ansi(ansi, body + t.name, 32));
        out.SetText(S_CONFINFOEX::kPrivatePassword, S_CONFINFOEX::kPasswordUnits,
                    Ansi(ansi, body + t.password, 100));
        out.SetText(S_CONFINFOEX::kConfCode, S_CONFINFOEX::kCodeUnits, Ansi(ansi, body + t.code, 32));
        out.SetText(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits, Ansi(ansi, body + t.title, 128));
    }
    return out;
}

void ConvertCameraWord(uint8_t *body, size_t length, ConfLayout layout) {
    if (length < 4)
        return;
    uint32_t w = LoadLE32(body);
    // K2a and K3 drop bits 16, 20 and 21, K2b drops bit 16 alone, and other layouts store the word
    // back unchanged.
    if (layout == ConfLayout::K2a || layout == ConfLayout::K3)
        w &= ~((1u << 16) | (1u << 20) | (1u << 21));
    else if (layout == ConfLayout::K2b)
        w &= ~(1u << 16);
    StoreLE32(body, w);
}

std::optional<S_CHANNELSTATE> ChannelRecordFromBody(uint16_t version, const uint8_t *body, size_t length,
                                                    const AnsiDecoder &ansi) {
    S_CHANNELSTATE out;
    const ChannelLayout layout = ChannelLayoutFor(version);
    if (layout == ChannelLayout::None) {
        // A shorter body leaves the reset values in the rest of the record, and a longer one is
        // cut to its size.
        std::memcpy(out.bytes.data(), body, std::min(length, out.bytes.size()));
        return out;
    }
    if (layout == ChannelLayout::Undefined)
        return std::nullopt;
    const bool h2 = layout == ChannelLayout::H2;
    if (length < (h2 ? 88u : 80u))
        return std::nullopt;
    const uint32_t oldA = LoadLE32(body);
    uint32_t a = 0, b = out.U32(4);
    // H1a packs its fields without a gap: bits 18 to 23 move up to 20 to 25, and bits 18 and 19
    // become 0. The other layouts already have these ten bits in place.
    if (layout == ChannelLayout::H1a) {
        a = (Bits(oldA, 16, 2) << 16) | (Bits(oldA, 18, 6) << 20);
    } else {
        a = Bits(oldA, 16, 10) << 16;
    }
    if (h2) {
        // The mask 0x1CF selects bits 0 to 3 and 6 to 8. H1 files have no second word, so there
        // the low four bits come from bits 24 to 27 of the first.
        const uint32_t oldB = LoadLE32(body + 4);
        b = (b & ~0x1CFu) | (oldB & 0x1CFu);
    } else {
        b = WithBits(b, 0, 4, Bits(oldA, 24, 4));
    }
    out.SetU32(0, a);
    out.SetU32(4, b);
    // H2 has 8 more bytes in front. From here 12 bytes of numbers and two 32-byte texts follow,
    // which gives the minimum lengths 88 and 80 tested above.
    const size_t base = h2 ? 12 : 4;
    out.SetU16(12, LoadLE16(body + base));
    out.SetU16(14, LoadLE16(body + base + 2));
    out.SetU16(16, LoadLE16(body + base + 4));
    out.SetU16(18, LoadLE16(body + base + 6));
    out.SetU32(20, LoadLE32(body + base + 8));
    const size_t texts = h2 ? 24 : 16;
    out.SetText(24, 32, Ansi(ansi, body + texts, 32));
    out.SetText(88, 32, Ansi(ansi, body + texts + 32, 32));
    return out;
}

// Reads exactly six units without looking for an end, so the caller must have checked the length.
// "FF8000" gives 0x0080FF.
uint32_t HexStringToColor(const char16_t *text) {
    auto digit = [](char16_t c) -> uint32_t {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return 0;
    };
    auto pair = [&](size_t i) { return digit(text[i]) * 16 + digit(text[i + 1]); };
    return pair(0) | (pair(2) << 8) | (pair(4) << 16);
}

std::optional<Bytes> ConvertChatRecord(const uint8_t *body, size_t length, int chatLayout,
                                       const std::function<uint16_t(uint16_t)> &userIndexOf,
                                       const AnsiDecoder &ansi) {
    const size_t skip = chatLayout == 1 ? 32 : 64;
    // Checking the length here keeps the subtraction in the next length test from wrapping.
    if ((chatLayout != 1 && chatLayout != 2) || length < 4 + skip)
        return std::nullopt;
    const uint16_t channel = LoadLE16(body);
    const size_t n = LoadLE16(body + 2);
    if (n > length - 4 - skip)
        return std::nullopt;
    const uint8_t *text = body + 4 + skip;
    std::u16string wide;
    size_t colourUnits;
    if (chatLayout == 2) {
        // An odd byte at the end is ignored, since it makes no UTF-16 unit.
        for (size_t i = 0; i + 1 < n; i += 2)
            wide.push_back(static_cast<char16_t>(LoadLE16(text + i)));
        colourUnits = 6;
    } else {
        // The old form kept six more characters behind the colour; the text begins after them.
        wide = ansi(text, strnlen(reinterpret_cast<const char *>(text), n));
        colourUnits = 12;
    }
    if (wide.size() < 6)
        return std::nullopt;
    const uint32_t colour = HexStringToColor(wide.data());
    // A record with a colour but no text is still delivered, with a text length of 0.
    const std::u16string delivered = wide.size() > colourUnits ? wide.substr(colourUnits) : std::u16string();
    // The byte count is stored in a u16, and 0x7FFF units are 65534 bytes, the most that fits.
    if (delivered.size() > 0x7FFF)
        return std::nullopt;
    Bytes out(8 + 2 * delivered.size(), 0);
    StoreLE16(out.data(), userIndexOf ? userIndexOf(channel) : 0xFFFF);
    StoreLE16(out.data() + 2, static_cast<uint16_t>(2 * delivered.size()));
    StoreLE32(out.data() + 4, colour);
    for (size_t i = 0; i < delivered.size(); ++i)
        StoreLE16(out.data() + 8 + 2 * i, delivered[i]);
    return out;
}

std::optional<Bytes> ConvertOldBoardPacket(const uint8_t *body, size_t length, const AnsiDecoder &ansi) {
    constexpr size_t kOldHead = 40, kNewHead = 72;
    if (length < kOldHead)
        return std::nullopt;
    const uint8_t type = body[0];
    if (type == 0 || type > 91)
        return std::nullopt;
    const uint32_t dataLength = LoadLE32(body + 4);
    // The length test above guarantees the 40-byte head alone, so the two reads behind it have
    // their own bounds and fall back to 0.
    const uint32_t word40 = length >= 44 ? LoadLE32(body + 40) : 0;
    const uint8_t subType = length > 42 ? body[42] : 0;
    const bool textObject = type == 60 || type == 70;
    // Growth of the data, computed in 64 bits so that no stored value can wrap it.
    int64_t growth = 0;
    if (textObject && subType == 165)
        growth = static_cast<int64_t>(word40) - 39;
    else if (textObject && subType == 168)
        growth = 2 * static_cast<int64_t>(word40) + 3 - dataLength;
    else if (type == 30)
        growth = 96;
    // The head grows by 32 bytes. A type 30 packet also widens three 32-byte names to 64 bytes
    // each, which is the 96: 152 bytes become 280.
    const int64_t newLength = static_cast<int64_t>(length) + 32 + growth;
    const int64_t newData = static_cast<int64_t>(dataLength) + growth;
    // Stored lengths decide the size, so it is tested before anything is allocated.
    if (newLength < static_cast<int64_t>(kNewHead) || newLength > static_cast<int64_t>(kMaxBodyBytes) ||
        newData < 0 || newData > 0xFFFFFFFFll)
        return std::nullopt;
    Bytes out(static_cast<size_t>(newLength), 0);
    out[0] = body[0];
    out[1] = body[1];
    StoreLE16(out.data() + 2, LoadLE16(body + 2));
    StoreLE32(out.data() + 4, static_cast<uint32_t>(newData));
    // For these types the head field holds raw values, which must not be decoded as text. What is
    // not copied stays 0 from the allocation.
    if (type == 20 || type == 80) {
        std::memcpy(out.data() + 8, body + 8, 12);
    } else if (type == 81) {
        std::memcpy(out.data() + 8, body + 8, 2);
    } else {
        const std::u16string text = Ansi(ansi, body + 8, kOldHead - 8);
        StoreUtf16Field(out.data() + 8, (kNewHead - 8) / 2, text);
    }
    const uint8_t *oldData = body + kOldHead;
    const size_t oldDataBytes = length - kOldHead;
    uint8_t *data = out.data() + kNewHead;
    const size_t room = out.size() - kNewHead;
    switch (type) {
    case 20:
    case 31:
    case 32:
    case 40:
    case 50:
    case 80:
    case 81:
    case 90:
    case 91:
        std::memcpy(data, oldData, std::min(oldDataBytes, room));
        break;
    case 30:
        // {u32, u32, u8, u8, u16, u32, char[32] x 3} -> the same with wchar[32] x 3.
        if (dataLength > 0 && oldDataBytes >= 112 && oldData[16] != 0 && room >= 208) {
            std::memcpy(data, oldData, 12);
            StoreLE16(data + 10, 0);
            std::memcpy(data + 12, oldData + 12, 4);
            for (size_t i = 0; i < 3; ++i)
                StoreUtf16Field(data + 16 + 64 * i, 32, Ansi(ansi, oldData + 16 + 32 * i, 32));
        }
        break;
    case 60:
    case 70: {
        // The raw copy brings over what precedes the text; the widened text is then written on top
        // of it. `from` and `to` count from the packet's start, heads included, so for 168 both
        // lie 3 bytes into the data (43 - 40 and 75 - 72).
        std::memcpy(data, oldData, std::min(oldDataBytes, room));
        const size_t from = subType == 165 ? 115 : subType == 168 ? 43 : 0;
        const size_t to = subType == 165 ? 179 : subType == 168 ? 75 : 0;
        if (from && from < length && to < out.size()) {
            const std::u16string text = Ansi(ansi, body + from, length - from);
            StoreUtf16Field(out.data() + to, std::min(text.size(), (out.size() - to) / 2), text);
        }
        break;
    }
    default:
        break;
    }
    return out;
}

// The upper half of the first word comes from 301, which also resets everything else, and the
// lower half from 532 or 533. A 301 with 5 gives 0x00050000, and a 532 with 3 then gives
// 0x00050003; a 2 is stored as 0. A body that is too short leaves the state untouched.
bool ApplyOldStateRecord(uint16_t code, const uint8_t *body, size_t length, OldConfState &state) {
    if (code == 301 && length >= 14) {
        state = {};
        state.words[0] = static_cast<uint32_t>(LoadLE16(body + 12)) << 16;
        return true;
    }
    if ((code == 532 || code == 533) && length >= 4) {
        uint32_t first = LoadLE32(body);
        if (first == 2)
            first = 0;
        state.words[0] = (state.words[0] & 0xFFFF0000u) | (first & 0xFFFF);
        return true;
    }
    return false;
}

} // namespace wire::record
