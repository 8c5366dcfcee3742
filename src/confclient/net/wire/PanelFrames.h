// The control-panel protocol's bytes: cutting the panel's stream into frames, reading a frame's
// word and arguments, the UTF-8 conversions, and building answers and list frames.
// Frames from the panel carry their length big-endian, frames to it little-endian. Every read
// is bounded by the frame it reads from. Portable: no windows.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

constexpr uint8_t kPanelStart = 0x40; // '@'
constexpr uint8_t kPanelCR = 0x0D;
constexpr uint8_t kPanelQuery = 'Q';
constexpr uint8_t kPanelAck = 'A';
constexpr uint8_t kPanelNak = 'N';
constexpr size_t kPanelMinFrame = 6;      // start, type, length, ' ', CR
constexpr size_t kPanelMaxFrame = 0xFFFF; // the u16 length field
constexpr size_t kPanelReceiveBytes = 0x80000;
constexpr size_t kPanelConfEntriesPerFrame = 500;
constexpr size_t kPanelUserFrameMax = 17408;
constexpr size_t kPanelConfTitleBytes = 127;
constexpr size_t kPanelUserNameBytes = 31;

// Error codes of 'N' frames.
enum PanelError : uint16_t {
    PanelErrNoPanelLogin = 1600,
    PanelErrNotLoggedIn = 1601,
    PanelErrNoRoom = 1602,
    PanelErrNoCR = 1603,
    PanelErrNoRight = 1610,
    PanelErrNoLobbyUser = 1611,
    PanelErrCrossbar = 1612,
    PanelErrUnavailable = 1613,
    PanelErrRoomEntered = 1206,
};

// The skipped-bytes callback's default: every run is let go.
struct KeepSkippedPanelBytes {
    bool operator()(std::span<const uint8_t>) const { return true; }
};

// Cuts complete frames from buffer[0, fill) of a buffer of `capacity` bytes, calling
// onFrame(std::span<const uint8_t>) for each in order (the span lives only during the call).
// Bytes before a start byte go with the frame behind them; a length below 6 drops that start
// byte; a frame longer than what is buffered waits. Each run of bytes that is no frame (before a
// start byte, or at the end with none) is shown to onSkipped first, before anything behind it;
// when it answers false the cut stops there and returns false with fill 0. Returns false when the
// buffer is full without a frame (its bytes are to be discarded, fill is then 0); otherwise the
// bytes not yet cut are moved to the buffer's start and fill says how many.
template <typename OnFrame, typename OnSkipped = KeepSkippedPanelBytes>
bool CutPanelFrames(uint8_t *buffer, size_t &fill, size_t capacity, OnFrame &&onFrame,
                    OnSkipped &&onSkipped = {}) {
    size_t pos = 0;  // where the search goes on
    size_t used = 0; // bytes consumed with frames taken
    size_t runFrom = 0; // where the bytes that are no frame began
    bool took = false;
    while (pos < fill) {
        size_t start = pos;
        while (start < fill && buffer[start] != kPanelStart)
            ++start;
        if (start > runFrom && !onSkipped(std::span<const uint8_t>(buffer + runFrom, start - runFrom))) {
            fill = 0;
            return false;
        }
        if (start == fill)
            break;
        if (fill - start < 4)
            break;
        const size_t length = static_cast<size_t>(buffer[start + 2]) << 8 | buffer[start + 3];
        if (length < kPanelMinFrame) {
            pos = start + 1;
            continue;
        }
        if (length > fill - start)
            break;
        onFrame(std::span<const uint8_t>(buffer + start, length));
        pos = used = runFrom = start + length;
        took = true;
    }
    if (!took && fill == capacity) {
        fill = 0;
        return false;
    }
    if (used > 0) {
        for (size_t i = used; i < fill; ++i)
            buffer[i - used] = buffer[i];
        fill -= used;
    }
    return true;
}

// Bytes a panel sent that are no frame, seen before its first frame or between frames: a panel's
// stream begins with a frame, and a browser's request (its "HTTP/1." version) is never a panel's.
bool IsForeignPanelStream(std::span<const uint8_t> skipped, bool framedBefore);

// UTF-8 to UTF-16 as the panel's texts are read: a byte with one or more than six leading one
// bits is skipped; a sequence cut short ends the conversion; a code point above 0xFFFF becomes a
// space; a NUL is written and ends it. Writes at most dstUnits units; returns the units written.
size_t PanelUtf8ToWide(const uint8_t *src, size_t srcBytes, char16_t *dst, size_t dstUnits);
std::u16string PanelUtf8ToWide(std::span<const uint8_t> src);

// UTF-16 to UTF-8, up to and including the first NUL or srcUnits units, each surrogate half
// encoded on its own in three bytes. Writes only whole characters within dstBytes; returns the
// bytes written, the NUL included.
size_t PanelWideToUtf8(const char16_t *src, size_t srcUnits, uint8_t *dst, size_t dstBytes);

// The NUL-separated fields of a frame's arguments: NUL runs give no field, a CR where a field
// may begin ends the list, a last field without its NUL runs to the end of the arguments.
std::vector<std::u16string> SplitPanelArguments(std::span<const uint8_t> args);

// A frame from the panel, as the dispatcher reads it.
struct PanelCommand {
    uint8_t type = 0;
    std::string word;              // the command word's bytes (the known words are ASCII)
    std::span<const uint8_t> args; // from behind the ' ' to the frame's end, CR included
};
// Empty when the frame does not begin with the start byte or holds no ' ' behind its word.
std::optional<PanelCommand> ReadPanelCommand(std::span<const uint8_t> frame);

// Raw arguments: a value byte, or big-endian u16 values, at `at` in args. With needCR the next
// byte must be the CR; every byte read lies inside args or the read fails.
std::optional<uint8_t> PanelRawByte(std::span<const uint8_t> args, size_t at, bool needCR);
std::optional<uint16_t> PanelRawWord(std::span<const uint8_t> args, size_t at, bool needCR);

// An answer frame: start byte, type, little-endian total length, word, ' ', data, CR. Empty
// when it would not fit the u16 length.
std::vector<uint8_t> BuildPanelFrame(uint8_t type, std::string_view word, std::span<const uint8_t> data);
std::vector<uint8_t> PanelAckByte(std::string_view word, uint8_t value);
std::vector<uint8_t> PanelAckWord(std::string_view word, uint16_t value);
std::vector<uint8_t> PanelNak(std::string_view word, uint16_t code);

struct PanelListEntry {
    uint16_t index = 0;  // room index or user index
    std::u16string text; // title or name, up to its first NUL
};
// One list entry: u16 little-endian index, the text as UTF-8 cut at a character boundary to
// maxBytes, its NUL and one more NUL.
void AppendPanelListEntry(std::vector<uint8_t> &out, const PanelListEntry &entry, size_t maxBytes);
// The "CONF" answer: frames of at most 500 entries; an empty list gives one frame of none.
std::vector<std::vector<uint8_t>> BuildPanelConfFrames(const std::vector<PanelListEntry> &confs);
// The "USER" answer: one frame of at most 17408 bytes; entries that do not fit are left out.
std::vector<uint8_t> BuildPanelUserFrame(const std::vector<PanelListEntry> &users);

} // namespace wire
