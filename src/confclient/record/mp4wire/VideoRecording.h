// The arithmetic the two video recorders (MP4 and WMV) share, kept apart from the screen and the
// writers so it runs natively under the sanitizers: quality rows, pacing, the audio mix of the
// voice channels, the cursor's place, the upload of a growing file in chunks, the writer's time
// stamps and media formats, and the names and modes of a conversion's output file.
// Portable: no windows.h; every byte order is explicit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wire::videorec {

// Voice blocks handed to the recorders: 16-bit signed mono at 16 kHz, 40 ms each.
constexpr size_t kAudioBlockBytes = 1280;
constexpr size_t kAudioBlockSamples = kAudioBlockBytes / 2;
constexpr uint32_t kVoiceChannels = 500; // every channel of a room
// The server takes a growing MP4 in chunks of at most this many bytes (code 506).
constexpr size_t kUploadChunkBytes = 1372;
// The u32 the finished file carries here goes to the server with the stop (code 503).
constexpr uint64_t kFinishValueOffset = 36;
// The result code a recorder reports when writing fails.
constexpr uint32_t kRecordWriteFailed = 4033;

struct QualityRow {
    uint32_t totalKbps;
    uint32_t audioKbps;
    uint32_t fps;
    int32_t outputWidth, outputHeight;
    bool vbr;
    uint32_t vbrQuality;
};

// Quality comes from 4 option bits (0..15); the tables have four rows, so it is held to 0..3.
int ClampQuality(int quality);
const QualityRow &Mp4Quality(int quality);
const QualityRow &WmvQuality(int quality);

// A capture dimension rounded toward zero to an even number (801 -> 800, -3 -> -2).
int32_t EvenDown(int32_t value);

// The recording runs 2^speed times faster than real time (a replayed file at double or four
// times speed); held to 0..2, as the player offers no other.
int ClampSpeed(int speedExponent);
// Milliseconds between frames and between 40 ms sound blocks, scaled by the speed.
uint32_t VideoPeriodMs(int speedExponent, uint32_t fps);
uint32_t AudioPeriodMs(int speedExponent);
// A writer time stamp in 100-ns units for a sample taken `elapsedMs` after the start; the
// speed scales it back to conference time.
uint64_t SampleTime(uint32_t elapsedMs, int speedExponent);

// A voice block has a place in the mix on a room's channel (0..499) with a whole block of bytes.
bool AcceptAudioBlock(uint32_t channel, size_t length);
// Mixes the head blocks of the channels: the sample-wise sum divided by their count (toward
// zero); one block is itself, none gives silence. Each block holds kAudioBlockBytes bytes.
std::array<uint8_t, kAudioBlockBytes> MixAudioBlocks(const std::vector<const uint8_t *> &blocks);

// The cursor is drawn only when its hotspot-corrected corner lies inside the capture area.
bool CursorDrawn(int32_t x, int32_t y, int32_t width, int32_t height);

// The upload of a growing file: each step sends what was added since the last one, in order,
// in chunks of at most kUploadChunkBytes. `read` fills the buffer from the reader's position and
// returns the bytes read (0 ends the step early); `send` takes each chunk.
class UploadCursor {
public:
    using Reader = std::function<size_t(uint8_t *out, size_t wanted)>;
    using Sender = std::function<void(const uint8_t *data, size_t length)>;
    // One step for a file now `fileLength` bytes long; returns the bytes sent in it.
    uint64_t Step(uint64_t fileLength, const Reader &read, const Sender &send);
    uint64_t BytesSent() const { return bytesSent; }

private:
    uint64_t lengthSeen = 0;
    uint64_t bytesSent = 0;
    std::array<uint8_t, kUploadChunkBytes> buffer{};
};

// WMV: the video stream's bit rate and frame time, the input subtype of a capture bit depth,
// and the two wave formats (the WMA stream, the PCM input) as their bytes.
uint32_t WmvVideoBitRate(const QualityRow &row);
uint64_t FrameTime100ns(uint32_t fps);
constexpr uint64_t kWmvKeySpacing100ns = 40000000; // 4 s
enum class RgbSubtype { None, Rgb8, Rgb565, Rgb24, Rgb32 };
RgbSubtype InputSubtype(uint32_t bitCount);
std::array<uint8_t, 28> WmaStreamFormat();
std::array<uint8_t, 18> PcmInputFormat();
constexpr uint32_t kWmaSampleBytes = 640;

// A conversion's output: "%d%02d%02d" of the date, and the first of base, base_1, base_2 ...
// for which `exists(name + ".wmv")` and `exists(name + ".mp4")` are both false.
std::u16string DateBaseName(int year, int month, int day);
std::u16string FreeBaseName(const std::u16string &base,
                            const std::function<bool(const std::u16string &)> &exists);
// The extension of a path after its last '.', or empty when the file name has none.
std::u16string ExtensionOf(const std::u16string &path);
// The recording mode an extension asks for: "wmv" 1, "mp4" 2 (any case), anything else 0.
int ModeOfExtension(const std::u16string &extension);

} // namespace wire::videorec
