/*
 * Decides by packet code how a payload is protected, queued and recorded, and turns plain payloads
 * into packets and back. A sender looks up the Protection for its direction and passes it to
 * ProtectPacket with the round keys that belong to it; the receiver must arrive at the same
 * Protection for that code, since the packet does not carry it. Protecting masks first and
 * enciphers second, so UnprotectPayload deciphers first and unmasks second. Nothing is kept
 * between calls: keys and buffers belong to the caller.
 */
#include "Protection.h"

#include <cstring>

namespace wire {

// This table never answers ServerKeys. It is not the mirror of the inbound one: 20 is only masked
// here, but falls to the client keys in InboundProtection.
Protection OutboundProtection(uint16_t code) {
    switch (code) {
    case 20:
    case 1000:
    case 2000:
    case 2010:
    case 2020:
    case 2030:
    case 2040:
    case 2201:
    case 2202:
    case 3000:
    case 3100:
        return Protection::MaskOnly;
    default:
        return Protection::ClientKeys;
    }
}

Protection InboundProtection(uint16_t code) {
    switch (code) {
    case 1000:
    case 2202:
    case 2000:
    case 2010:
    case 2020:
    case 2030:
    case 2040:
    case 2201:
    case 3000:
    case 3100:
        return Protection::MaskOnly;
    case 3:
    case 40:
    case 100:
    case 101:
    case 110:
    case 120:
    case 303:
    case 323:
    case 332:
    case 341:
    case 371:
    case 382:
    case 391:
    case 401:
    case 411:
    case 421:
    case 431:
    case 442:
    case 471:
    case 481:
    case 491:
    case 502:
    case 505:
    case 521:
    case 523:
    case 525:
    case 533:
    case 537:
    case 539:
    case 540:
    case 545:
    case 547:
    case 555:
    case 565:
    case 567:
    case 712:
        return Protection::ServerKeys;
    default:
        return Protection::ClientKeys;
    }
}

// The queue is independent of the protection: 503 is enciphered on its way out and 3000 only
// masked, yet both share FileBoard and so keep their order there. Codes not listed, 1000 among
// them, go to Default.
SendQueueClass QueueOf(uint16_t code) {
    switch (code) {
    case 503:
    case 506:
    case 520:
    case 524:
    case 640:
    case 3000:
    case 3100:
        return SendQueueClass::FileBoard;
    case 2020:
        return SendQueueClass::SubStream;
    case 2000:
    case 2010:
    case 2030:
        return SendQueueClass::Video;
    case 2040:
        return SendQueueClass::SecondVideo;
    case 2201:
        return SendQueueClass::MediaShare;
    case 2202:
        return SendQueueClass::MediaPosition;
    default:
        return SendQueueClass::Default;
    }
}

// The ranges include both ends. The media codes 2000 and 2030 are not kept, although
// IsMediaFrameCode accepts them.
bool IsRecordableCode(uint16_t code) {
    if (code >= 3010 && code <= 3012)
        return true;
    // This range is settled here, so 331 is refused at once.
    if (code >= 300 && code <= 332)
        return code != 331;
    if (code == 360 || (code >= 370 && code <= 391) || (code >= 410 && code <= 506))
        return true;
    if ((code >= 533 && code <= 540) || (code >= 550 && code <= 581))
        return true;
    switch (code) {
    case 1000:
    case 2010:
    case 2020:
    case 2040:
    case 2201:
    case 2202:
    case 3000:
    case 3100:
        return true;
    default:
        return false;
    }
}

// XOR with a fixed byte is its own inverse, so the same call masks and unmasks.
int XorPayload(const uint8_t *in, int length, uint8_t *out) {
    if (length < 1)
        return length;
    const size_t n = static_cast<size_t>(length);
    // The multiplication repeats the mark in all eight bytes; as they are equal, the machine's
    // byte order does not matter.
    constexpr uint64_t kMask8 = 0x0101010101010101ull * kWireMark;
    size_t i = 0;
    // Eight bytes at a time through memcpy: no alignment assumption, and compilers vectorise it.
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, in + i, 8);
        v ^= kMask8;
        std::memcpy(out + i, &v, 8);
    }
    // The last 0 to 7 bytes: a length of 13 takes one step of eight and five single bytes.
    for (; i < n; ++i)
        out[i] = static_cast<uint8_t>(in[i] ^ kWireMark);
    return length;
}

// Rounds up to whole cipher blocks: 0 stays 0, 1 and 16 give 16, 17 gives 32.
size_t ProtectedLength(Protection p, size_t length) {
    return p == Protection::MaskOnly ? length : (length + kSeedBlock - 1) / kSeedBlock * kSeedBlock;
}

size_t ProtectPacket(uint8_t *out, uint16_t code, uint16_t extra, Protection p, const uint8_t *plain,
                     size_t length, const uint32_t *roundKeys) {
    const size_t protectedLength = ProtectedLength(p, length);
    PacketHeader &h = *PacketHeader::At(out);
    WriteHeader(h, code, static_cast<uint32_t>(protectedLength), extra);
    // Must follow WriteHeader, which sets the pad count to 0. A plain length of 20 gives 32
    // protected bytes, pad 12 and a total length of 42.
    h.SetPadCount(static_cast<uint8_t>(protectedLength - length));
    uint8_t *body = h.Payload();
    if (length > 0)
        XorPayload(plain, static_cast<int>(length), body);
    if (p != Protection::MaskOnly && protectedLength > 0) {
        // The pad is zeroed after masking and is not masked itself; the receiver drops it before
        // unmasking. It has to be filled before the cipher runs, which works on whole blocks.
        std::memset(body + length, 0, protectedLength - length);
        CSeedCipher::EncryptBuffer(body, static_cast<int>(protectedLength), body, roundKeys);
    }
    return kHeaderSize + protectedLength;
}

const char *UnprotectErrorText(UnprotectError e) {
    switch (e) {
    case UnprotectError::None:
        return "none";
    case UnprotectError::PadTooLarge:
        return "pad count above 15";
    case UnprotectError::PadBeyondPayload:
        return "pad count above the payload";
    case UnprotectError::NotBlockMultiple:
        return "enciphered payload not a multiple of 16";
    }
    return "unknown";
}

Unprotected UnprotectPayload(Protection p, uint8_t padCount, uint8_t *payload, size_t payloadLength,
                             const uint32_t *roundKeys, uint8_t *work) {
    // The pad count is not looked at here, and work is not used.
    if (p == Protection::MaskOnly) {
        XorPayload(payload, static_cast<int>(payloadLength), payload);
        return {UnprotectError::None, payload, payloadLength};
    }
    if (padCount >= kSeedBlock)
        return {UnprotectError::PadTooLarge, nullptr, 0};
    // Keeps the subtraction for plainLength below from wrapping.
    if (padCount > payloadLength)
        return {UnprotectError::PadBeyondPayload, nullptr, 0};
    if (payloadLength % kSeedBlock != 0)
        return {UnprotectError::NotBlockMultiple, nullptr, 0};
    const size_t plainLength = payloadLength - padCount;
    // All blocks are deciphered, pad included, but only the plain part is unmasked: 32 bytes with
    // pad 12 leave 20.
    CSeedCipher::DecryptBuffer(payload, static_cast<int>(payloadLength), work, roundKeys);
    XorPayload(work, static_cast<int>(plainLength), work);
    // Only the plain part is overwritten, so the packet's last padCount bytes stay enciphered and
    // its header is unchanged. The result points into work and holds only until work is used
    // again.
    if (plainLength > 0)
        std::memcpy(payload, work, plainLength);
    return {UnprotectError::None, work, plainLength};
}

} // namespace wire
