/*
 * Fills the records with their default bits by writing to fixed offsets. Most resets clear the
 * bytes first, while S_CONFINFO only adds bits to what is there, and S_CONFINFOEX shares its head
 * defaults.
 */
#include "ConfRecords.h"

void S_CONFOPTION::Reset() {
    Clear();
    SetU32(0, 0x880);
    SetU32(4, 0x420);
    SetU32(8, 0x13D);
    SetU32(12, 0x4F01);
    SetU32(20, 0x0C0C0455);
    SetU32(24, 0xC04000);
    // Word 32: the desktop-sharing port 5002 in the low half and the lobby's default switches.
    constexpr uint32_t kWord32Bits =
        1u << 16 | 1u << 17 | 1u << 19 | 1u << 20 | 1u << 22 | 1u << 23 | 1u << 28;
    // The halves don't overlap, so OR works as addition: 5002 is 0x138A and the word becomes
    // 0x10DB138A.
    SetU32(32, 5002u | kWord32Bits);
    SetU16(36, 512);
    SetU16(38, 256);
    SetU16(40, 768);
    SetU16(42, 1024);
    SetU8(46, 7);
    SetU8(60, 0x08);
}

namespace {
// Sets bits without clearing any, lowest byte first, so existing head contents survive.
void OrLe32(uint8_t *p, uint32_t bits) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(p[i] | static_cast<uint8_t>(bits >> (8 * i)));
}
} // namespace

void S_CONFINFO::ResetHead(uint8_t *head) {
    OrLe32(head + 14, 1u << 25);
    OrLe32(head + 18, 0x90);
    OrLe32(head + 22, 0x688);
}

void S_CONFINFO::Reset() {
    ResetHead(bytes.data());
}

void S_CONFINFOEX::Reset() {
    Clear();
    S_CONFINFO::ResetHead(bytes.data());
}

void S_CHANNELSTATE::Reset() {
    Clear();
    SetU32(4, 0x18800);
}

void S_MEDIASHAREINFO::Reset() {
    Clear();
    SetU16(4, 0xFFFF);
    SetU32(528, 1);
}
