// The page's option keys (417) that write a field of the options record S_CONFOPTION, and the
// bit-field access the session uses on that record. Bytes 46, 52 and 306 are single bytes of
// the record; every other field lies in a little-endian 32-bit word. Portable: no windows.h.
#pragma once

#include "ConfRecords.h"

#include <cstddef>
#include <cstdint>

namespace wire {

// Where an option key writes: `width` bits from `shift` of the field stored at `offset`.
struct OptionField {
    int key;
    size_t offset;
    unsigned shift;
    unsigned width;
};

// The field a key writes, or null for a key that is not a plain field of the record.
const OptionField *FindOptionField(int key);
// How many bytes the field at `offset` occupies: 1 or 4.
size_t OptionFieldBytes(size_t offset);

// `width` (1 to 31) bits from `shift` of the field at `offset`.
uint32_t OptionBits(const S_CONFOPTION &o, size_t offset, unsigned shift, unsigned width);
// Replaces those bits with the low bits of `value`; the field's other bits are kept.
void SetOptionBits(S_CONFOPTION &o, size_t offset, unsigned shift, unsigned width, uint32_t value);

// Writes the key's field with the value's low bits. A media-share value of 1 (key 129) is
// stored as 3; the second-video bit (key 185) stays clear while bit 12 of word 0 is set.
// False, and the record unchanged, for a key that is not a field.
bool ApplyOptionKey(S_CONFOPTION &o, int key, uint32_t value);

} // namespace wire
