/*
 * Maps numeric option keys to bit fields of S_CONFOPTION and reads or writes them. ApplyOptionKey
 * finds the key's row, stores the value through SetOptionBits and then adjusts two keys that have
 * extra rules. Reads and writes both take their access size from OptionFieldBytes, so they agree
 * on it.
 */
#include "OptionKeys.h"

namespace wire {

namespace {
// A row is key, offset, shift and width: key 110 is the three bits from 14 up in the word at 12,
// where the default 0x4F01 gives 1.
constexpr OptionField kOptionFields[] = {
    {0, 0, 13, 3},    {1, 4, 0, 5},     {2, 8, 0, 1},     {3, 8, 1, 1},     {4, 8, 2, 1},
    {5, 8, 3, 1},     {6, 8, 4, 1},     {7, 8, 5, 1},     {8, 4, 5, 2},     {9, 4, 7, 1},
    {10, 0, 2, 1},    {11, 0, 3, 4},    {12, 0, 7, 2},    {13, 8, 6, 1},    {16, 8, 7, 1},
    {17, 4, 9, 1},    {101, 20, 0, 1},  {102, 12, 0, 2},  {106, 52, 0, 1},  {107, 8, 8, 1},
    {108, 12, 12, 2}, {109, 4, 10, 2},  {110, 12, 14, 3}, {111, 32, 18, 4}, {112, 32, 22, 3},
    {113, 32, 25, 2}, {115, 0, 9, 2},   {117, 20, 1, 1},  {123, 24, 0, 4},  {124, 24, 4, 8},
    {125, 20, 2, 2},  {126, 20, 4, 1},  {129, 46, 0, 2},  {130, 46, 2, 1},  {133, 20, 5, 1},
    {138, 24, 14, 4}, {139, 24, 18, 4}, {140, 20, 6, 2},  {141, 20, 8, 2},  {142, 0, 11, 1},
    {160, 8, 9, 1},   {161, 20, 23, 1}, {163, 20, 24, 1}, {173, 20, 25, 1}, {174, 20, 27, 1},
    {175, 20, 26, 1}, {176, 20, 28, 2}, {177, 20, 30, 1}, {178, 24, 22, 1}, {179, 24, 23, 1},
    {180, 8, 10, 1},  {181, 20, 31, 1}, {185, 306, 0, 1},
};

uint32_t ReadField(const S_CONFOPTION &o, size_t offset) {
    return OptionFieldBytes(offset) == 1 ? o.U8(offset) : o.U32(offset);
}
void WriteField(S_CONFOPTION &o, size_t offset, uint32_t value) {
    if (OptionFieldBytes(offset) == 1)
        o.SetU8(offset, static_cast<uint8_t>(value));
    else
        o.SetU32(offset, value);
}
} // namespace

const OptionField *FindOptionField(int key) {
    for (const OptionField &f : kOptionFields)
        if (f.key == key)
            return &f;
    return nullptr;
}

size_t OptionFieldBytes(size_t offset) {
    // These three offsets are accessed as single bytes, so a write leaves the bytes behind them
    // alone.
    return offset == 46 || offset == 52 || offset == 306 ? 1 : 4;
}

uint32_t OptionBits(const S_CONFOPTION &o, size_t offset, unsigned shift, unsigned width) {
    // The width must stay below 32 for the shift to be defined; the widest row has 8 bits.
    return (ReadField(o, offset) >> shift) & ((1u << width) - 1u);
}

void SetOptionBits(S_CONFOPTION &o, size_t offset, unsigned shift, unsigned width, uint32_t value) {
    const uint32_t mask = ((1u << width) - 1u) << shift;
    // Excess value bits are masked off so they can't spill into a neighbouring field: 5 in a
    // two-bit field is stored as 1.
    WriteField(o, offset, (ReadField(o, offset) & ~mask) | ((value << shift) & mask));
}

bool ApplyOptionKey(S_CONFOPTION &o, int key, uint32_t value) {
    const OptionField *f = FindOptionField(key);
    if (!f)
        return false;
    SetOptionBits(o, f->offset, f->shift, f->width, value);
    // Tests the stored bits, not the argument, so 5 also ends up as 3.
    if (key == 129 && OptionBits(o, 46, 0, 2) == 1)
        SetOptionBits(o, 46, 0, 2, 3);
    // Bit 12 of word 0 overrules this key, whatever value was given. The call still returns true,
    // since the key is known.
    if (key == 185 && (o.U32(0) & (1u << 12)))
        SetOptionBits(o, 306, 0, 1, 0);
    return true;
}

} // namespace wire
