// The conference record file: a head, attachments (agenda documents, skin files, the product
// name), the data records each with its millisecond, a closing record and an index of 12-byte
// records behind the data. This file holds the byte layouts, the record filter and index rule,
// the writer (over two sinks: data and index) and the playback engine (over one source), so that
// the same code runs in the client, natively under the sanitizers and in the fuzzer.
// Portable: no windows.h. Every length read from a file is checked against the bytes left and
// a maximum before anything is allocated; a short read is the end of the data.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wire::record {

using Bytes = std::vector<uint8_t>;

enum : uint16_t {
    REC_CLOSE = 0,
    REC_AGENDA_FILE = 3010,
    REC_SKIN_FILE = 3011,
    REC_PRODUCT_NAME = 3012,
};

// Results of the writer and reader, also the wParam of the record event message.
enum RecordResult : uint32_t {
    kRecordDone = 4032,
    kRecordFailure = 4033,
    kRecordSizeLimit = 4034,
    kPlayCannotOpen = 4036,
    kPlayTooOld = 4037,
    kPlayTimerFailed = 4038,
    kPlayEnd = 4039,
    kPlayOtherProduct = 4055,
};

constexpr uint32_t kSizeLimit = 2000000000u;
constexpr size_t kDataHeaderSize = 10;
constexpr size_t kIndexRecordSize = 12;
constexpr size_t kNameFieldBytes = 64;     // UTF-16 names, 32 units
constexpr size_t kAnsiNameFieldBytes = 32; // names of files before 5600
// No record body of a file is believed beyond this, whatever its length field says.
constexpr uint32_t kMaxBodyBytes = 256u << 20;
constexpr uint16_t kOldestVersion = 5203;
constexpr uint16_t kFirstUnicodeVersion = 5600;

// The filter every path applies before a packet reaches the file.
bool IsRecordable(uint16_t code);
// Codes whose body starts with the sender's channel.
bool HasChannelPrefix(uint16_t code);
// Video codes indexed only at key frames (whose index channel is the body's first u16).
bool IsKeyFrameIndexed(uint16_t code);
// Media codes kept in the playback's media index at a seek.
bool IsSeekMediaCode(uint16_t code);
// Whether a written record gets an index record.
bool NeedsIndex(uint16_t code, bool keyFrame);

// The file version of a program version a.b.c.d: the four numbers printed one after the other
// in decimal and read as a number, low 16 bits.
uint16_t FileVersion(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
// This program's own file version (5.7.8.6).
constexpr uint16_t kOwnFileVersion = 5786;
// The version a recording is stamped with. The writer always writes today's 16-byte head and
// today's layouts, so the stamp must be one the reader takes that way: the program's version
// when it is 5724 or later, else (unreadable, or an old-looking number) this program's own.
uint16_t WritableVersion(uint32_t programVersion);

struct FileHead {
    uint16_t version = 0;
    uint32_t startTime = 0;
    uint32_t endTime = 0;
    uint32_t indexOffset = 0;
    uint16_t skinCount = 0;
    uint16_t ansiProductFlag = 0;
};
// Bytes of the head of a file of this version: 0 below 5203 (refused), 14, 16 or 18.
size_t HeadSize(uint16_t version);
// The head as written (16 bytes).
Bytes StoreHead(const FileHead &head);

struct DataHeader {
    uint32_t time = 0;
    uint16_t code = 0;
    uint32_t length = 0;
};
DataHeader LoadDataHeader(const uint8_t *p);
void StoreDataHeader(uint8_t *p, const DataHeader &h);

struct IndexRecord {
    uint32_t time = 0;
    uint32_t offset = 0;
    uint16_t code = 0;
    uint16_t channel = 0xFFFF;
};
IndexRecord LoadIndexRecord(const uint8_t *p);
void StoreIndexRecord(uint8_t *p, const IndexRecord &r);

// Play-time scaling for speeds 2^n: scale offset O, scaled time S, last scaled time L, all
// cleared at a reload and at every seek. Each tick maps the wall time w to the play time.
struct SpeedScale {
    uint32_t offset = 0, scaled = 0, last = 0;
    uint32_t Scale(uint32_t wall, int exponent);
    void Reset() { offset = scaled = last = 0; }
};
// The speed exponent limited to what the player offers (0 to 2) and the timer period it gives.
int ClampSpeedExponent(int exponent);
uint32_t TimerPeriodMs(int exponent);
// Wall time of the playback clock: tick - (start + paused), with the file format's wrap rule.
uint32_t WallTime(uint32_t tick, uint32_t startTick, uint32_t pausedTotal);

// ---------------------------------------------------------------------------------------------
// Writing

class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual bool Write(const uint8_t *data, size_t length) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t Position() const = 0;
};

// Appends data records to the data sink and their index records to the index sink. One thread
// at a time (the owner's record lock or its thread order).
class RecordWriter {
public:
    RecordWriter(RecordSink &data, RecordSink &index) : data(data), index(index) {}

    // Writes the head (version, now, now, index offset 0, skin count 0). kRecordDone or 4033.
    uint32_t Begin(uint16_t version, uint32_t now, uint32_t startTick);
    // One data record at time tick - startTick; 4032 done or dropped (suspended, past the size
    // limit), 4033 failure, 4034 when this record is the one that reached the limit.
    uint32_t Append(uint16_t code, const uint8_t *body, size_t length, bool keyFrame, uint32_t tick);
    // An attachment record: time 0, no index record, written even while appends are suspended.
    uint32_t AppendAttachment(uint16_t code, const uint8_t *body, size_t length);
    // The closing record at tick, then the head's end time, index offset and skin count. The
    // index is then copied behind the data by the owner.
    uint32_t Finish(uint32_t now, uint32_t tick);

    void SetSuspended(bool on) { suspended = on; }
    void CountSkin() { ++skinCount; }
    uint16_t SkinCount() const { return skinCount; }
    uint32_t IndexOffset() const { return indexOffset; }
    uint32_t LastRecordOffset() const { return lastRecordOffset; }

private:
    uint32_t WriteOne(uint16_t code, const uint8_t *body, size_t length, uint32_t time, bool indexed);

    RecordSink &data;
    RecordSink &index;
    uint32_t startTick = 0;
    uint32_t lastRecordOffset = 0;
    uint32_t indexOffset = 0;
    uint16_t skinCount = 0;
    bool suspended = false;
    bool open = false;
};

// ---------------------------------------------------------------------------------------------
// Reading and playback

class RecordSource {
public:
    virtual ~RecordSource() = default;
    // Reads up to `length` bytes; the count read (short at the end or on an error).
    virtual size_t Read(uint8_t *out, size_t length) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t Position() const = 0;
    virtual uint64_t Size() const = 0;
};

class MemorySource final : public RecordSource {
public:
    explicit MemorySource(const uint8_t *data, size_t size) : data(data), size(size) {}
    size_t Read(uint8_t *out, size_t length) override;
    bool Seek(uint64_t position) override;
    uint64_t Position() const override { return at; }
    uint64_t Size() const override { return size; }

private:
    const uint8_t *data;
    size_t size;
    size_t at = 0;
};

class MemorySink final : public RecordSink {
public:
    bool Write(const uint8_t *data, size_t length) override;
    bool Seek(uint64_t position) override;
    uint64_t Position() const override { return at; }
    Bytes bytes;

private:
    size_t at = 0;
};

// A named attachment as read from the file: the raw name (UTF-16 from 5600, else ANSI bytes
// widened by the decoder) and the bytes behind the name field.
struct Attachment {
    std::u16string name;
    const uint8_t *data = nullptr;
    size_t size = 0;
};

using AnsiDecoder = std::function<std::u16string(const uint8_t *, size_t)>;
// Bytes as Latin-1 units up to the first zero; the client passes the system code page's.
std::u16string DecodeLatin1(const uint8_t *p, size_t n);

// Reads a record file and plays it through the virtual operations below. The owner drives the
// clock (PlayUntil from its timer) and guards the source: only one thread at a time.
class RecordPlayback {
public:
    virtual ~RecordPlayback() = default;

    // Reads the head: 4036 cannot read it, 4037 too old, else kRecordDone.
    uint32_t Open(RecordSource &source);
    void Close();
    const FileHead &Head() const { return head; }
    bool IsOpen() const { return source != nullptr; }

    // The agenda attachments right after the head, each handed to `sink`; the first other
    // record is left unconsumed.
    void ReadAgendaAttachments(const std::function<void(const Attachment &)> &sink);
    // The skin attachments that follow.
    void ReadSkinAttachments(const std::function<void(const Attachment &)> &sink);
    // The product check by version: 1 when the file is this product's (or too old to say),
    // 4055 when its name differs or is missing, 4033 on a read error of an ANSI name. `name` is
    // the name read from the file.
    uint32_t CheckProduct(const std::u16string &appName, std::u16string &name);
    // From 5502: the first product-name record after the head; empty when none.
    std::optional<std::u16string> ReadProductName();

    // Plays every record up to playTime; false on a read error or memory shortage (the playback
    // is then stopped with its file closed). The data's end stops it with 4039.
    bool PlayUntil(uint32_t playTime, bool single);
    // Moves to the record at `seconds`, replaying control records silently through the index.
    void SeekTo(bool forward, uint32_t seconds);
    // Replays the media records between `offset` and the current position whose key frame the
    // media index holds.
    void ReplayMediaSince(uint32_t offset);
    // Rewinds to the first record after the head for a reload.
    void Rewind();

    std::atomic<bool> playing{false}, paused{false}, timerKilled{false};
    bool headerPending = true;
    DataHeader current;
    uint32_t headerPosition = 0, nextPlayPosition = 0, currentPlayTime = 0, seekTarget = 0;
    AnsiDecoder ansi = DecodeLatin1;

protected:
    virtual void OnPlayEvent(uint32_t code) = 0;
    virtual void OnPlayPacket(uint16_t code, const uint8_t *body, uint32_t length, bool seeking,
                              uint32_t position) = 0;
    virtual void AddMediaIndex(uint16_t channel, uint32_t offset, uint16_t code) = 0;
    virtual uint32_t FindMediaIndex(uint16_t channel, uint16_t code) = 0;
    // Called when playback stops on its own (end, error); the owner kills its timer.
    virtual void OnStopped(bool closeFile);

    void StopPlaying(bool closeFile);

private:
    bool ReadHeader(DataHeader &h);
    // Reads a body of h.length bytes, checked against the bytes left and the maximum.
    bool ReadBody(const DataHeader &h, Bytes &body);
    bool InData(uint64_t position) const;
    bool SeekByIndex(uint32_t target, bool forward);
    void ScanWithoutIndex(uint32_t target, bool forward);
    uint32_t CheckAnsiProductName(const std::u16string &appName, std::u16string &name);
    void ReadAttachments(uint16_t code, const std::function<void(const Attachment &)> &sink);
    std::u16string NameOf(const uint8_t *p, size_t fieldBytes) const;

    RecordSource *source = nullptr;
    FileHead head;
};

} // namespace wire::record
