/*
 * Computes the numbers, bytes and names a video recording needs, from plain arguments and without
 * touching a screen or an encoder. Quality and speed are clamped on the way in, so an option out
 * of range picks the nearest row or speed instead of indexing past a table. UploadCursor alone
 * keeps state between calls: how much of the file has gone out and the length it last handled.
 */
#include "record/mp4wire/VideoRecording.h"

#include "net/wire/WireBytes.h"

#include <algorithm>

namespace wire::videorec {

namespace {
// The capture size of the tables (1024 x 738) is replaced by the recording's at every start,
// so the rows keep only what is used.
constexpr QualityRow kMp4Rows[4] = {
    {288, 16, 1, 640, 480, false, 0},
    {576, 16, 5, 640, 480, false, 0},
    {576, 16, 5, 1024, 738, false, 0},
    {1200, 16, 15, 1024, 738, false, 0},
};
constexpr QualityRow kWmvRows[4] = {
    {192, 16, 1, 640, 480, true, 75},
    {384, 16, 5, 640, 480, true, 86},
    {384, 16, 5, 1024, 738, true, 86},
    {800, 16, 15, 1024, 738, true, 93},
};
} // namespace

int ClampQuality(int quality) {
    return std::clamp(quality, 0, 3);
}

const QualityRow &Mp4Quality(int quality) {
    return kMp4Rows[ClampQuality(quality)];
}

const QualityRow &WmvQuality(int quality) {
    return kWmvRows[ClampQuality(quality)];
}

int32_t EvenDown(int32_t value) {
    // The remainder takes the sign of `value`, so -3 gives -3 - (-1) = -2 and the result moves
    // toward zero on both sides.
    return value - value % 2;
}

int ClampSpeed(int speedExponent) {
    return std::clamp(speedExponent, 0, 2);
}

uint32_t VideoPeriodMs(int speedExponent, uint32_t fps) {
    // Each speed step halves the period: speed 2 at 15 fps gives 250 / 15 = 16 ms. With an fps of
    // 0 the whole scaled second is returned instead of dividing by zero.
    const uint32_t period = 1000u >> ClampSpeed(speedExponent);
    return fps ? period / fps : period;
}

uint32_t AudioPeriodMs(int speedExponent) {
    return (1000u >> ClampSpeed(speedExponent)) / 25u;
}

uint64_t SampleTime(uint32_t elapsedMs, int speedExponent) {
    // Widening before the shift keeps long recordings from overflowing 32 bits. One millisecond is
    // 10000 units, so 500 ms at speed 1 become 1000 ms, or 10000000 units.
    return (static_cast<uint64_t>(elapsedMs) << ClampSpeed(speedExponent)) * 10000u;
}

bool AcceptAudioBlock(uint32_t channel, size_t length) {
    return channel < kVoiceChannels && length >= kAudioBlockBytes;
}

std::array<uint8_t, kAudioBlockBytes> MixAudioBlocks(const std::vector<const uint8_t *> &blocks) {
    std::array<uint8_t, kAudioBlockBytes> out{};
    if (blocks.empty())
        return out;
    // The count is signed on purpose: an unsigned divisor would turn a negative sum into a huge
    // positive one. Even 500 channels at -32768 sum to -16384000, well inside 32 bits, and the
    // mean fits 16 bits again.
    const auto n = static_cast<int32_t>(blocks.size());
    for (size_t i = 0; i < kAudioBlockSamples; ++i) {
        int32_t sum = 0;
        for (const uint8_t *b : blocks)
            sum += static_cast<int16_t>(LoadLE16(b + 2 * i));
        StoreLE16(out.data() + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(sum / n)));
    }
    return out;
}

bool CursorDrawn(int32_t x, int32_t y, int32_t width, int32_t height) {
    return x >= 0 && y >= 0 && x < width && y < height;
}

uint64_t UploadCursor::Step(uint64_t fileLength, const Reader &read, const Sender &send) {
    if (fileLength == lengthSeen)
        return 0;
    uint64_t sent = 0;
    // A file grown from 0 to 3000 bytes goes out as 1372, 1372 and 256 bytes.
    while (bytesSent < fileLength) {
        const size_t chunk =
            static_cast<size_t>(std::min<uint64_t>(kUploadChunkBytes, fileLength - bytesSent));
        const size_t got = read(buffer.data(), chunk);
        if (got == 0)
            break;
        // The count is held to what was asked for, so a reader that reports more cannot make
        // `send` run past the buffer.
        send(buffer.data(), std::min(got, chunk));
        bytesSent += std::min(got, chunk);
        sent += std::min(got, chunk);
    }
    lengthSeen = fileLength;
    return sent;
}

uint32_t WmvVideoBitRate(const QualityRow &row) {
    // The unsigned difference relies on rows whose audio share is below the total; the first WMV
    // row gives (192 - 16) * 1000 = 176000.
    return (row.totalKbps - row.audioKbps) * 1000u;
}

uint64_t FrameTime100ns(uint32_t fps) {
    // Integer division drops the rest: 15 fps gives 666666 units.
    return fps ? 10000000u / fps : 0;
}

RgbSubtype InputSubtype(uint32_t bitCount) {
    switch (bitCount) {
    case 8:
        return RgbSubtype::Rgb8;
    case 16:
        return RgbSubtype::Rgb565;
    case 24:
        return RgbSubtype::Rgb24;
    case 32:
        return RgbSubtype::Rgb32;
    default:
        return RgbSubtype::None;
    }
}

// An 18-byte wave format followed by its extra bytes. The u16 at 16 states their count, so it has
// to change together with `kExtra` and the array size. 2000 bytes per second are the 16 kbps of
// the quality rows.
std::array<uint8_t, 28> WmaStreamFormat() {
    std::array<uint8_t, 28> f{};
    StoreLE16(f.data() + 0, 0x161); // Windows Media Audio
    StoreLE16(f.data() + 2, 1);
    StoreLE32(f.data() + 4, 16000);
    StoreLE32(f.data() + 8, 2000);
    StoreLE16(f.data() + 12, kWmaSampleBytes);
    StoreLE16(f.data() + 14, 16);
    StoreLE16(f.data() + 16, 10);
    static constexpr uint8_t kExtra[10] = {0x00, 0x22, 0x00, 0x00, 0x2E, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::copy(std::begin(kExtra), std::end(kExtra), f.begin() + 18);
    return f;
}

std::array<uint8_t, 18> PcmInputFormat() {
    std::array<uint8_t, 18> f{};
    StoreLE16(f.data() + 0, 1);
    StoreLE16(f.data() + 2, 1);
    StoreLE32(f.data() + 4, 16000);
    // Bytes per second: 16000 samples of 2 bytes each. The last u16 stays 0, as PCM has no extra
    // bytes.
    StoreLE32(f.data() + 8, 32000);
    StoreLE16(f.data() + 12, 2);
    StoreLE16(f.data() + 14, 16);
    return f;
}

namespace {
std::u16string Digits(int value, size_t width) {
    std::u16string s;
    const bool negative = value < 0;
    // Negating as unsigned also holds for the smallest int, whose positive value does not fit an
    // int.
    unsigned v = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // The body runs at least once, so 0 becomes "0" and not an empty string.
    do {
        s.insert(s.begin(), static_cast<char16_t>(u'0' + v % 10));
        v /= 10;
    } while (v);
    while (s.size() < width)
        s.insert(s.begin(), u'0');
    return negative ? u"-" + s : s;
}

char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
} // namespace

// 7 March 2024 becomes "20240307"; the padding makes names sort by date.
std::u16string DateBaseName(int year, int month, int day) {
    return Digits(year, 1) + Digits(month, 2) + Digits(day, 2);
}

std::u16string FreeBaseName(const std::u16string &base,
                            const std::function<bool(const std::u16string &)> &exists) {
    std::u16string name = base;
    // Bounded: a folder cannot hold this many of one day's files.
    for (int n = 1; n < 100000 && (exists(name + u".wmv") || exists(name + u".mp4")); ++n)
        name = base + u"_" + Digits(n, 1);
    return name;
}

std::u16string ExtensionOf(const std::u16string &path) {
    const size_t dot = path.find_last_of(u'.');
    const size_t slash = path.find_last_of(u"\\/");
    // A dot before the last slash belongs to a folder: "a.b/clip" has no extension.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

int ModeOfExtension(const std::u16string &extension) {
    std::u16string lower = extension;
    for (char16_t &c : lower)
        c = Lower(c);
    return lower == u"wmv" ? 1 : lower == u"mp4" ? 2 : 0;
}

} // namespace wire::videorec
