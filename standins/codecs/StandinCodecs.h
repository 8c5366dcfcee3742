// Test equipment, not product: the stand-in codec libraries' own parts that the client never
// sees (the decoder interface, the packet header), shared by the libraries and their tests.
#pragma once

#include "library/BLCodecAbstract.h"

#include <cstdint>

namespace standincodec {

// Every packet: an RTP-shaped header (version 2, payload type, sequence, time stamp, source id)
// and the stand-in's own fields, all described here; the picture's bytes follow.
constexpr int32_t kHeaderBytes = 40;
constexpr uint8_t kPayloadH263 = 34;
constexpr uint8_t kPayloadH264 = 96;

struct PacketHeader {
    uint8_t payloadType;  // without the marker bit
    bool marker;          // the last packet of its frame
    uint16_t sequence;    // big-endian on the wire, as RTP has it
    uint32_t timeStamp;   // 90 kHz
    uint32_t frameNumber; // little-endian from here on
    uint16_t packetIndex; // i of n
    uint16_t packetCount; // n
    uint8_t keyFrame;     // 1 for a key frame
    uint8_t format;       // 0 "I420", 1 "32RGB32"
    uint32_t frameRate;   // as Init gave them
    uint32_t bitRate;
    uint16_t initWidth;
    uint16_t initHeight;
    uint16_t pictureWidth; // the picture encoded
    uint16_t pictureHeight;
};

// Reads the header of one packet; false when the bytes are too few or not of this shape.
bool ReadHeader(const uint8_t *packet, int32_t size, PacketHeader &out);

// The decoders the receive side loads by the same factory table.
class IBLVideoDecoder : public virtual IBLObject {
public:
    virtual BOOL Init(CodecInitParams params) = 0;
    // Takes one packet; when it completes a frame, the picture (the format and size of the
    // frame the encoder had, every other pixel repeated) is written and *complete is TRUE.
    virtual BOOL Decode(const void *packet, int32_t size, void *picture, int32_t capacity, ImageDesc *desc,
                        BOOL *complete) = 0;

protected:
    ~IBLVideoDecoder() override = default;
};

} // namespace standincodec
