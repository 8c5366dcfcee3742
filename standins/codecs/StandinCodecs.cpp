// Test equipment, not product: the codec libraries "BLLibrary01U.dll" and "BLLibrary04U.dll".
// Every factory of the codec table and "GetFlipper" make objects of the client's own interfaces.
// The "codec" is an intra one: each picture is kept at half its width and height (every other
// pixel of every other row, per plane), cut into packets behind the header of StandinCodecs.h.
#include "StandinCodecs.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace standincodec {

namespace {

// Objects alive, and below it those ever made. Both change through the Interlocked calls in
// Object; the second never goes down, so a test can tell that a factory ran even when its object
// is already gone.
LONG g_live = 0;
LONG g_created = 0;

// Error codes of the stand-in's own.
constexpr HRESULT kNotStarted = static_cast<HRESULT>(0xA0010001);
constexpr HRESULT kBadPicture = static_cast<HRESULT>(0xA0010002);
constexpr HRESULT kNoRoom = static_cast<HRESULT>(0xA0010003);
constexpr HRESULT kBadOption = static_cast<HRESULT>(0xA0010004);
constexpr HRESULT kAskedToFail = static_cast<HRESULT>(0xA0010005);
constexpr HRESULT kBadPacket = static_cast<HRESULT>(0xA0010006);

// Most significant byte first, the order RTP uses: 0x1234 becomes 12 34.
void Put16BE(uint8_t *p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void Put32BE(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void Put16LE(uint8_t *p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32LE(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16BE(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
uint32_t Get32BE(const uint8_t *p) {
    // Each byte is widened before its shift; a plain p[0] << 24 would be done in signed int and
    // overflow for bytes from 0x80 up.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}
uint16_t Get16LE(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Get32LE(const uint8_t *p) {
    return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The planes of a picture kept at half size: {width, height, bytes per pixel} each.
struct Plane {
    int32_t width, height, pixelBytes;
};

// The format's planes, 0 of them for a format or size the stand-in does not take.
int PlanesOf(const wchar_t *format, int32_t width, int32_t height, Plane (&planes)[3], uint8_t &code) {
    // The bound of 8192 keeps the sizes within the header's 16-bit fields and the largest full
    // picture, 8192 x 8192 x 4 = 268435456 bytes, within int32_t. On a return of 0 neither planes
    // nor code is written.
    if (!format || width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return 0;
    // I420 has two chroma planes of half width and half height, so odd sizes are refused. 640 x
    // 480 gives planes of 640 x 480, 320 x 240 and 320 x 240.
    if (std::wcscmp(format, L"I420") == 0 && width % 2 == 0 && height % 2 == 0) {
        planes[0] = {width, height, 1};
        planes[1] = planes[2] = {width / 2, height / 2, 1};
        code = 0;
        return 3;
    }
    if (std::wcscmp(format, L"32RGB32") == 0) {
        planes[0] = {width, height, 4};
        code = 1;
        return 1;
    }
    return 0;
}

int64_t FullBytes(const Plane *planes, int n) {
    int64_t total = 0;
    for (int i = 0; i < n; ++i)
        total += int64_t{planes[i].width} * planes[i].height * planes[i].pixelBytes;
    return total;
}

int64_t HalfBytes(const Plane *planes, int n) {
    int64_t total = 0;
    // Each side is halved before multiplying, so an odd last column or row is dropped: 5 x 5 in
    // 32RGB32 keeps 2 x 2 pixels, 16 bytes, and 1 x 1 keeps none. I420 at 640 x 480 comes to 76800
    // + 19200 + 19200 = 115200, against 460800 in full. Shrink writes and Grow reads exactly this
    // many bytes.
    for (int i = 0; i < n; ++i)
        total += int64_t{planes[i].width / 2} * (planes[i].height / 2) * planes[i].pixelBytes;
    return total;
}

// Every other pixel of every other row of each plane, plane after plane.
void Shrink(const uint8_t *in, const Plane *planes, int n, uint8_t *out) {
    for (int p = 0; p < n; ++p) {
        const Plane &plane = planes[p];
        const int32_t outWidth = plane.width / 2;
        const size_t stride = static_cast<size_t>(plane.width) * plane.pixelBytes;
        for (int32_t y = 0; y < plane.height / 2; ++y) {
            const uint8_t *row = in + stride * 2 * static_cast<size_t>(y);
            if (plane.pixelBytes == 1) {
                int32_t x = 0;
                // Four kept bytes out of each eight, gathered in one register (Windows is
                // little-endian), keep the stand-in near the speed of a copy.
                for (; x + 4 <= outWidth; x += 4) {
                    // With x + 4 <= outWidth the eight bytes read end within the row. Of bytes b0
                    // to b7 the mask leaves b0, b2, b4 and b6; the first fold makes the pairs b0
                    // b2 and b4 b6, and the second brings them together as b0 b2 b4 b6 in the low
                    // 32 bits.
                    uint64_t v;
                    std::memcpy(&v, row + 2 * static_cast<size_t>(x), 8);
                    v &= 0x00FF00FF00FF00FFull;
                    v = (v | v >> 8) & 0x0000FFFF0000FFFFull;
                    const auto four = static_cast<uint32_t>(v | v >> 16);
                    std::memcpy(out + x, &four, 4);
                }
                // The last outWidth % 4 pixels: a width of 318 keeps 159, of which 156 go by fours
                // and 3 here.
                for (; x < outWidth; ++x)
                    out[x] = row[2 * x];
                out += outWidth;
            } else {
                auto *pixels = reinterpret_cast<uint32_t *>(out);
                for (int32_t x = 0; x < outWidth; ++x)
                    std::memcpy(pixels + x, row + 8 * static_cast<size_t>(x), 4);
                out += static_cast<size_t>(outWidth) * 4;
            }
        }
        in += stride * static_cast<size_t>(plane.height);
    }
}

// The inverse: each kept pixel fills its 2 x 2 block (odd edges repeat the last one).
void Grow(const uint8_t *in, const Plane *planes, int n, uint8_t *out) {
    for (int p = 0; p < n; ++p) {
        const Plane &plane = planes[p];
        const int32_t inWidth = plane.width / 2, inHeight = plane.height / 2;
        const int b = plane.pixelBytes;
        for (int32_t y = 0; y < plane.height; ++y) {
            // Rows past the last kept one repeat it: of 5 rows 2 are kept, and y = 4 asks for row
            // 2 but gets row 1. Columns go the same way.
            const int32_t sy = inHeight ? (y / 2 < inHeight ? y / 2 : inHeight - 1) : 0;
            for (int32_t x = 0; x < plane.width; ++x) {
                const int32_t sx = inWidth ? (x / 2 < inWidth ? x / 2 : inWidth - 1) : 0;
                // A plane one pixel wide or high has no kept pixel, so it is filled with zeros;
                // this happens to the 1 x 1 chroma planes of a 2 x 2 I420 picture.
                if (inWidth && inHeight)
                    std::memcpy(out + (static_cast<size_t>(y) * plane.width + x) * b,
                                in + (static_cast<size_t>(sy) * inWidth + sx) * b, b);
                else
                    std::memset(out + (static_cast<size_t>(y) * plane.width + x) * b, 0, b);
            }
        }
        in += static_cast<size_t>(inWidth) * inHeight * b;
        out += static_cast<size_t>(plane.width) * plane.height * b;
    }
}

// The object base: the live count and the last error.
class Object : public virtual IBLObject {
public:
    Object() {
        ::InterlockedIncrement(&g_live);
        ::InterlockedIncrement(&g_created);
    }
    ~Object() override { ::InterlockedDecrement(&g_live); }
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;
    // Ends the object from inside, so it has to come from new, as in the factories below; the
    // pointer is dead afterwards.
    void Destroy() override { delete this; }
    HRESULT GetLastErrorCode() override { return code; }
    // The text belongs to the object: the pointer holds until the next failure or Destroy.
    const wchar_t *GetLastErrorText() override { return text.empty() ? nullptr : text.c_str(); }

protected:
    BOOL Fail(HRESULT failure, const std::wstring &why) {
        code = failure;
        text = why;
        return FALSE;
    }
    BOOL Succeed() {
        code = 0;
        return TRUE;
    }

private:
    HRESULT code = 0;
    std::wstring text;
};

class Encoder final : public Object, public IBLVideoEncoder {
public:
    explicit Encoder(uint8_t payloadType) : payloadType(payloadType) {}

    // Takes items separated by semicolons, such as "packet=1200;keydelay=2", and applies them one
    // after the other. An item that is refused ends the call, but the items before it stay in
    // force.
    BOOL SetOption(const wchar_t *options) override {
        if (!options)
            return Fail(kBadOption, L"no option text");
        std::wstring all(options);
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find(L';', start);
            if (end == std::wstring::npos)
                end = all.size();
            const std::wstring item = all.substr(start, end - start);
            start = end + 1;
            if (item.empty() || item == L"speed=1" || item == L"compat")
                continue;
            if (item.rfind(L"packet=", 0) == 0) {
                const long n = std::wcstol(item.c_str() + 7, nullptr, 10);
                // A packet has to hold more than its header, because Encode divides by limit -
                // kHeaderBytes. Text that is no number reads as 0 and is refused here too.
                if (n <= kHeaderBytes || n > 65535)
                    return Fail(kBadOption, L"packet size out of range: " + item);
                packetLimit = static_cast<int32_t>(n);
            } else if (item.rfind(L"sizes=", 0) == 0) {
                // Test output: packets of exactly these sizes, comma-separated.
                fixedSizes.clear();
                // "sizes=100,200" gives {100, 200}. Where wcstoul finds no digits it does not move
                // next, and the option is refused. The count is held to kCodecMaxPackets because
                // EncodeFixedSizes writes one entry of output->sizes for each. "sizes=" alone
                // leaves the list empty and so returns to normal encoding.
                const wchar_t *at = item.c_str() + 6;
                while (*at) {
                    wchar_t *next = nullptr;
                    const unsigned long n = std::wcstoul(at, &next, 10);
                    if (next == at || n > 0x7FFFFFFFul || fixedSizes.size() >= kCodecMaxPackets)
                        return Fail(kBadOption, L"packet sizes not taken: " + item);
                    fixedSizes.push_back(static_cast<uint32_t>(n));
                    at = *next == L',' ? next + 1 : next;
                }
            } else if (item.rfind(L"keydelay=", 0) == 0) {
                keyDelay = static_cast<int32_t>(std::wcstol(item.c_str() + 9, nullptr, 10));
            } else if (item == L"break=count" || item == L"break=size" || item == L"fail=encode" ||
                       item == L"fail=init") {
                // One fault at a time: a later one replaces it, and Init does not clear it.
                fault = item;
            } else {
                return Fail(kBadOption, L"unknown option: " + item);
            }
        }
        return Succeed();
    }

    BOOL Init(CodecInitParams init) override {
        if (fault == L"fail=init")
            return Fail(kAskedToFail, L"asked to fail at Init");
        // Encode relies on these ranges: it divides by the frame rate and by the payload limit
        // less the header, and stores width and height in 16 bits.
        if (init.frameRate <= 0 || init.bitRate <= 0 || init.maxPayloadSize <= kHeaderBytes ||
            init.width < 0 || init.height < 0 || init.width > 0xFFFF || init.height > 0xFFFF)
            return Fail(kBadPicture, L"Init parameters out of range");
        params = init;
        started = true;
        // Makes the next picture a key frame. The packet sequence is left running, so it goes on
        // across a second Init.
        frameNumber = 0;
        return Succeed();
    }

    BOOL Encode(const void *input, int32_t inputSize, ImageDesc desc, void *outputBuffer, int32_t capacity,
                EncodeOutput *output) override {
        if (!started)
            return Fail(kNotStarted, L"Encode before Init");
        if (fault == L"fail=encode")
            return Fail(kAskedToFail, L"asked to fail at Encode");
        Plane planes[3];
        uint8_t formatCode = 0;
        // A negative height counts by its size; the rows are handled in the order they lie in
        // memory, and the header carries the positive value.
        const int n = PlanesOf(desc.format, desc.width, desc.height < 0 ? -desc.height : desc.height, planes,
                               formatCode);
        if (!n || !input || !outputBuffer || !output || inputSize < FullBytes(planes, n))
            return Fail(kBadPicture, L"picture format, size or buffers not taken");
        const int64_t payload = HalfBytes(planes, n);
        // The smaller of the "packet=" option, when set, and the limit given to Init. Both are
        // above kHeaderBytes, so perPacket is at least 1.
        int32_t limit = packetLimit ? packetLimit : params.maxPayloadSize;
        if (limit > params.maxPayloadSize)
            limit = params.maxPayloadSize;
        const int64_t perPacket = limit - kHeaderBytes;
        if (!fixedSizes.empty())
            return EncodeFixedSizes(desc, outputBuffer, capacity, output);
        // Rounded up: 115200 bytes with a limit of 1400 go 1360 to a packet, so 85 packets, the
        // last with 960, and 115200 + 85 * 40 = 118600 bytes of output. A picture with no kept
        // pixels still gets one packet, a header alone, so that the decoder sees the frame.
        const int64_t packets = payload == 0 ? 1 : (payload + perPacket - 1) / perPacket;
        if (packets > kCodecMaxPackets || payload + packets * kHeaderBytes > capacity)
            return Fail(kNoRoom, L"the packets do not fit the output buffer");

        scratch.resize(static_cast<size_t>(payload));
        Shrink(static_cast<const uint8_t *>(input), planes, n, scratch.data());

        // Counts the pictures in a row that asked for a key frame; one that does not ask starts
        // the count again. With keydelay=2 the first two requests give ordinary frames and the
        // third a key frame. The first frame after Init is a key frame regardless.
        ++framesAsked;
        if (!desc.keyFrame)
            framesAsked = 0;
        const bool key = frameNumber == 0 || (desc.keyFrame && framesAsked > keyDelay);
        auto *out = static_cast<uint8_t *>(outputBuffer);
        int64_t done = 0;
        for (int64_t i = 0; i < packets; ++i) {
            const int64_t bytes = payload - done < perPacket ? payload - done : perPacket;
            uint8_t *h = out;
            h[0] = 0x80;
            // The payload type in the low seven bits, the marker on the last packet: 96 becomes
            // 0xE0 there.
            h[1] = static_cast<uint8_t>(payloadType | (i + 1 == packets ? 0x80 : 0));
            Put16BE(h + 2, sequence++);
            // At 30 frames per second a frame is 3000 ticks, so frame 2 has 6000, the same in all
            // its packets. The division drops the remainder: 90000 / 29 gives 3103.
            Put32BE(h + 4, frameNumber * (90000u / static_cast<uint32_t>(params.frameRate)));
            Put32BE(h + 8, 0x424C5354u);
            Put32LE(h + 12, frameNumber);
            Put16LE(h + 16, static_cast<uint16_t>(i));
            Put16LE(h + 18, static_cast<uint16_t>(packets));
            h[20] = key ? 1 : 0;
            h[21] = formatCode;
            Put16LE(h + 22, 0);
            Put32LE(h + 24, static_cast<uint32_t>(params.frameRate));
            Put32LE(h + 28, static_cast<uint32_t>(params.bitRate));
            Put16LE(h + 32, static_cast<uint16_t>(params.width));
            Put16LE(h + 34, static_cast<uint16_t>(params.height));
            Put16LE(h + 36, static_cast<uint16_t>(desc.width));
            Put16LE(h + 38, static_cast<uint16_t>(desc.height < 0 ? -desc.height : desc.height));
            std::memcpy(h + kHeaderBytes, scratch.data() + done, static_cast<size_t>(bytes));
            // The size includes the header. Packets lie back to back, so the next one starts at
            // the sum of the sizes before it.
            output->sizes[i] = static_cast<uint32_t>(kHeaderBytes + bytes);
            out += kHeaderBytes + bytes;
            done += bytes;
        }
        output->count = static_cast<uint32_t>(packets);
        output->keyFrame = key ? TRUE : FALSE;
        if (key)
            framesAsked = 0;
        ++frameNumber;
        // Test faults: an output that claims more than the record or the buffer holds.
        if (fault == L"break=count")
            output->count = kCodecMaxPackets + 1;
        else if (fault == L"break=size")
            output->sizes[0] = static_cast<uint32_t>(capacity) + 1;
        return Succeed();
    }

private:
    // The "sizes=" test output: each packet filled with its index + 1, nothing encoded.
    BOOL EncodeFixedSizes(const ImageDesc &desc, void *outputBuffer, int32_t capacity, EncodeOutput *output) {
        int64_t total = 0;
        for (const uint32_t size : fixedSizes)
            total += size;
        if (total > capacity)
            return Fail(kNoRoom, L"the packets do not fit the output buffer");
        auto *out = static_cast<uint8_t *>(outputBuffer);
        for (size_t i = 0; i < fixedSizes.size(); ++i) {
            // memset keeps the low byte, so packet 256 would be filled with 0. These packets have
            // no header, and the sequence number does not move.
            std::memset(out, static_cast<int>(i + 1), fixedSizes[i]);
            output->sizes[i] = fixedSizes[i];
            out += fixedSizes[i];
        }
        // "keydelay=" has no effect here: a request is met at once.
        const bool key = frameNumber == 0 || desc.keyFrame;
        output->count = static_cast<uint32_t>(fixedSizes.size());
        output->keyFrame = key ? TRUE : FALSE;
        ++frameNumber;
        return Succeed();
    }

    uint8_t payloadType;
    CodecInitParams params = {};
    bool started = false;
    uint32_t frameNumber = 0;
    uint16_t sequence = 0;
    int32_t packetLimit = 0;
    int32_t keyDelay = 0;
    int32_t framesAsked = 0;
    std::wstring fault;
    std::vector<uint8_t> scratch;
    std::vector<uint32_t> fixedSizes;
};

class Decoder final : public Object, public IBLVideoDecoder {
public:
    explicit Decoder(uint8_t payloadType) : payloadType(payloadType) {}

    BOOL Init(CodecInitParams) override {
        // The parameters are not used: the packets' headers tell the picture's size and format.
        started = true;
        return Succeed();
    }

    BOOL Decode(const void *packet, int32_t size, void *picture, int32_t capacity, ImageDesc *desc,
                BOOL *complete) override {
        // Set before the checks, so a failed call never leaves an old TRUE behind. Success alone
        // does not mean a picture: until the frame is whole, Decode returns TRUE with *complete
        // FALSE.
        if (complete)
            *complete = FALSE;
        if (!started)
            return Fail(kNotStarted, L"Decode before Init");
        PacketHeader h;
        if (!packet || !ReadHeader(static_cast<const uint8_t *>(packet), size, h) ||
            h.payloadType != payloadType)
            return Fail(kBadPacket, L"not a packet of this codec");
        // Packet 0 starts a frame wherever it comes, dropping what was gathered of an unfinished
        // one.
        if (h.packetIndex == 0) {
            frame.clear();
            current = h;
        } else if (h.frameNumber != current.frameNumber || h.packetIndex != expected) {
            // With expected at 0 the rest of the frame is refused as well: after packets 0 and 1
            // of 5, both 3 and 4 fail, and decoding goes on at the next packet 0. A packet that
            // comes twice, other than packet 0, also costs the frame.
            frame.clear();
            expected = 0;
            return Fail(kBadPacket, L"a packet of the frame is missing");
        }
        const auto *bytes = static_cast<const uint8_t *>(packet);
        frame.insert(frame.end(), bytes + kHeaderBytes, bytes + size);
        expected = static_cast<uint16_t>(h.packetIndex + 1);
        if (expected < h.packetCount)
            return Succeed();
        expected = 0;
        Plane planes[3];
        uint8_t formatCode = 0;
        // ReadHeader lets through only 0 and 1. The literals outlive the call, so the pointer put
        // into desc stays good while the library is loaded.
        const wchar_t *format = h.format == 0 ? L"I420" : L"32RGB32";
        const int n = PlanesOf(format, h.pictureWidth, h.pictureHeight, planes, formatCode);
        // The equality keeps Grow within the gathered bytes, and the capacity keeps it within the
        // picture buffer. Size and format come from the header of the frame's last packet.
        if (!n || static_cast<int64_t>(frame.size()) != HalfBytes(planes, n) || !picture ||
            capacity < FullBytes(planes, n))
            return Fail(kBadPacket, L"the frame does not fit its picture");
        Grow(frame.data(), planes, n, static_cast<uint8_t *>(picture));
        if (desc)
            *desc = {h.pictureWidth, h.pictureHeight, format, h.keyFrame};
        if (complete)
            *complete = TRUE;
        return Succeed();
    }

private:
    uint8_t payloadType;
    bool started = false;
    PacketHeader current = {};
    uint16_t expected = 0;
    std::vector<uint8_t> frame;
};

class Flipper final : public Object, public IIppFlipper {
public:
    BOOL Prepare(ImageDesc, ImageDesc) override { return Succeed(); }
    BOOL Convert(const void *source, int32_t sourceSize, ImageDesc from, void *destination,
                 int32_t destinationSize, ImageDesc to) override {
        const bool rgb = from.format && to.format && std::wcscmp(from.format, L"32RGB32") == 0 &&
                         std::wcscmp(to.format, L"32RGB32") == 0;
        // One height must be the negative of the other, as 480 and -480. The two buffer sizes must
        // be equal and hold at least width x rows x 4 bytes, 1228800 for 640 x 480.
        if (!rgb || !source || !destination || from.width <= 0 || from.width != to.width ||
            from.height == 0 || from.height != -to.height || sourceSize != destinationSize ||
            int64_t{from.width} * (from.height < 0 ? -from.height : from.height) * 4 > sourceSize)
            return Fail(kBadPicture, L"only a 32-bit picture turned upside down of the same size");
        const int32_t rows = from.height < 0 ? -from.height : from.height;
        const size_t stride = static_cast<size_t>(from.width) * 4;
        // Row y goes to row rows - 1 - y. The two buffers have to be separate: with a single one,
        // row 0 would overwrite the last row before it is read.
        for (int32_t y = 0; y < rows; ++y)
            std::memmove(static_cast<uint8_t *>(destination) + stride * static_cast<size_t>(rows - 1 - y),
                         static_cast<const uint8_t *>(source) + stride * static_cast<size_t>(y), stride);
        return Succeed();
    }
};

} // namespace

bool ReadHeader(const uint8_t *p, int32_t size, PacketHeader &h) {
    // 0x80 is RTP version 2 with no padding, extension or contributing sources, so the fields
    // stand at fixed offsets.
    if (!p || size < kHeaderBytes || p[0] != 0x80)
        return false;
    h.payloadType = static_cast<uint8_t>(p[1] & 0x7F);
    h.marker = (p[1] & 0x80) != 0;
    h.sequence = Get16BE(p + 2);
    h.timeStamp = Get32BE(p + 4);
    h.frameNumber = Get32LE(p + 12);
    h.packetIndex = Get16LE(p + 16);
    h.packetCount = Get16LE(p + 18);
    h.keyFrame = p[20];
    h.format = p[21];
    h.frameRate = Get32LE(p + 24);
    h.bitRate = Get32LE(p + 28);
    h.initWidth = Get16LE(p + 32);
    h.initHeight = Get16LE(p + 34);
    h.pictureWidth = Get16LE(p + 36);
    h.pictureHeight = Get16LE(p + 38);
    // Decoder builds on this: at least one packet, an index below the count and a known format.
    // Whether the payload type fits is left to the caller.
    return h.packetCount != 0 && h.packetIndex < h.packetCount && h.format <= 1;
}

} // namespace standincodec

#ifdef STANDIN_CODEC_LIBRARY
using standincodec::Decoder;
using standincodec::Encoder;
using standincodec::Flipper;

#define STANDIN_EXPORT extern "C" __declspec(dllexport)

// The caller gets the virtual base, from which only dynamic_cast leads on to IBLVideoEncoder, and
// ends the object with Destroy.
STANDIN_EXPORT IBLObject *GetH263RtpEncoder() {
    return new Encoder(standincodec::kPayloadH263);
}
STANDIN_EXPORT IBLObject *GetH264RtpEncoder() {
    return new Encoder(standincodec::kPayloadH264);
}
STANDIN_EXPORT IBLObject *GetH263RtpDecoder() {
    return new Decoder(standincodec::kPayloadH263);
}
STANDIN_EXPORT IBLObject *GetH264RtpDecoder() {
    return new Decoder(standincodec::kPayloadH264);
}
// The names without Rtp make the same objects, so their packets have the same header.
STANDIN_EXPORT IBLObject *GetH263Encoder() {
    return new Encoder(standincodec::kPayloadH263);
}
STANDIN_EXPORT IBLObject *GetH264Encoder() {
    return new Encoder(standincodec::kPayloadH264);
}
STANDIN_EXPORT IBLObject *GetH263Decoder() {
    return new Decoder(standincodec::kPayloadH263);
}
STANDIN_EXPORT IBLObject *GetH264Decoder() {
    return new Decoder(standincodec::kPayloadH264);
}
STANDIN_EXPORT IBLObject *GetFlipper() {
    return new Flipper;
}
// Objects alive now, and made since the library was loaded.
STANDIN_EXPORT LONG StandinLiveObjects() {
    // Encoders, decoders and flippers together; back to 0 once each has had its Destroy.
    return standincodec::g_live;
}
STANDIN_EXPORT LONG StandinCreatedObjects() {
    return standincodec::g_created;
}
#endif
