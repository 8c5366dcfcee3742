/*
 * Writes conference recordings and plays them back: a file head, then time-stamped data records,
 * with a separate index of the records a seek needs. RecordWriter takes Begin, then any number of
 * appended records, then Finish, which adds the closing record and completes the head.
 * RecordPlayback shares one source position between attachment reading, product checks, timed
 * playing and seeking; a header may already have been read ahead into `current`, which
 * `headerPending` tells. Packet handlers may close the file, so the source is tested again after a
 * packet is handed out.
 */
#include "record/wire/RecordFile.h"

#include "net/wire/Protection.h"
#include "net/wire/WireBytes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace wire::record {

bool IsRecordable(uint16_t code) {
    return IsRecordableCode(code);
}

bool HasChannelPrefix(uint16_t code) {
    switch (code) {
    case 1000:
    case 2000:
    case 2010:
    case 2020:
    case 2030:
    case 2040:
    case 2201:
    case 2202:
        return true;
    default:
        return false;
    }
}

// These codes enter the index as key frames alone, and WriteOne takes the channel of their index
// record from the body's first two bytes.
bool IsKeyFrameIndexed(uint16_t code) {
    return code == 2010 || code == 2020 || code == 2040 || code == 2201;
}

// While seeking by the index, records with these codes are noted and not delivered;
// ReplayMediaSince brings them back afterwards.
bool IsSeekMediaCode(uint16_t code) {
    return code == 2000 || code == 2010 || code == 2020 || code == 2030 || code == 2040 || code == 2201;
}

bool NeedsIndex(uint16_t code, bool keyFrame) {
    if (code == 1000 || code == REC_AGENDA_FILE || code == REC_SKIN_FILE)
        return false;
    // A 2010 record is indexed only as a key frame, while 2000 and 2030, being absent from that
    // list, are indexed each time.
    if (IsKeyFrameIndexed(code))
        return keyFrame;
    return true;
}

uint16_t FileVersion(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // "%d%d%d%d" read back as a number: each part shifts the ones before it by its digit count.
    uint64_t v = 0;
    // 5, 7, 2, 4 give 5724, and 5, 10, 2, 4 give 51024, as the 10 shifts the 5 by two digits.
    for (uint32_t part : {a, b, c, d}) {
        uint64_t scale = 10;
        for (uint32_t x = part; x >= 10; x /= 10)
            scale *= 10;
        v = v * scale + part;
    }
    return static_cast<uint16_t>(v);
}

uint16_t WritableVersion(uint32_t programVersion) {
    const auto version = static_cast<uint16_t>(programVersion);
    // StoreHead writes the 16-byte head and no other, so a version that calls for another size is
    // replaced by the writer's own.
    return version >= 5724 && HeadSize(version) == 16 ? version : kOwnFileVersion;
}

// The size tells which fields exist: 14 bytes end before the skin count, 18 add a product flag
// behind it, and 0 marks a version too old to read. The 18-byte ranges are repeated in
// CheckProduct and must stay equal.
size_t HeadSize(uint16_t version) {
    if (version < kOldestVersion)
        return 0;
    if (version <= 5380)
        return 14;
    if ((version >= 5427 && version <= 5431) || (version >= 5500 && version <= 5501))
        return 18;
    return 16;
}

Bytes StoreHead(const FileHead &head) {
    // Finish overwrites bytes 6 to 15 of this layout directly, so the offsets here and there must
    // change together.
    Bytes b(16);
    StoreLE16(b.data(), head.version);
    StoreLE32(b.data() + 2, head.startTime);
    StoreLE32(b.data() + 6, head.endTime);
    StoreLE32(b.data() + 10, head.indexOffset);
    StoreLE16(b.data() + 14, head.skinCount);
    return b;
}

// The fields are packed into 10 bytes without padding, so they are loaded one by one and not
// copied over the struct.
DataHeader LoadDataHeader(const uint8_t *p) {
    return {LoadLE32(p), LoadLE16(p + 4), LoadLE32(p + 6)};
}
void StoreDataHeader(uint8_t *p, const DataHeader &h) {
    StoreLE32(p, h.time);
    StoreLE16(p + 4, h.code);
    StoreLE32(p + 6, h.length);
}
IndexRecord LoadIndexRecord(const uint8_t *p) {
    return {LoadLE32(p), LoadLE32(p + 4), LoadLE16(p + 8), LoadLE16(p + 10)};
}
void StoreIndexRecord(uint8_t *p, const IndexRecord &r) {
    StoreLE32(p, r.time);
    StoreLE32(p + 4, r.offset);
    StoreLE16(p + 8, r.code);
    StoreLE16(p + 10, r.channel);
}

// Turns wall time into recording time that runs faster by the factor `f`, continuing from the last
// result so that a change of speed causes no jump. At exponent 1, calls with 100, 140 and 180
// return 100, 180 and 260: each 40 ms step counts 80. The calls depend on each other and must come
// in time order.
uint32_t SpeedScale::Scale(uint32_t wall, int exponent) {
    const uint32_t f = 1u << ClampSpeedExponent(exponent);
    if (offset == 0 && exponent <= 0)
        scaled = last;
    else if (offset == 0 && last == 0)
        scaled = wall;
    else
        scaled = (offset - scaled + wall) * f + last;
    // `offset` is the lead of scaled time over wall time. It is updated only when there is a lead,
    // so the unsigned subtraction cannot wrap.
    if (scaled > wall)
        offset = scaled - wall;
    last = offset + wall;
    return scaled;
}

int ClampSpeedExponent(int exponent) {
    return std::clamp(exponent, 0, 2);
}

uint32_t TimerPeriodMs(int exponent) {
    return 40u >> ClampSpeedExponent(exponent);
}

uint32_t WallTime(uint32_t tick, uint32_t startTick, uint32_t pausedTotal) {
    // The tick counter wrapped during the recording: a start at 0xFFFFFFF0 and a tick of 10 give
    // 10 + 15 = 25.
    if (startTick > tick)
        return tick + (0xFFFFFFFFu - pausedTotal - startTick);
    return tick - (startTick + pausedTotal);
}

// ---------------------------------------------------------------------------------------------

uint32_t RecordWriter::Begin(uint16_t version, uint32_t now, uint32_t tick) {
    startTick = tick;
    lastRecordOffset = 0;
    skinCount = 0;
    indexOffset = 0;
    open = true;
    FileHead head;
    head.version = version;
    // The head is provisional; Finish later writes the real end time, index offset and skin count
    // over it.
    head.startTime = head.endTime = now;
    const Bytes b = StoreHead(head);
    if (!data.Seek(0) || !data.Write(b.data(), b.size())) {
        open = false;
        return kRecordFailure;
    }
    return kRecordDone;
}

uint32_t RecordWriter::WriteOne(uint16_t code, const uint8_t *body, size_t length, uint32_t time,
                                bool indexed) {
    if (!open || length > kMaxBodyBytes)
        return kRecordFailure;
    // Header and body are joined first so that they go out in one write. If memory runs out, the
    // caller gets a failure code and no exception.
    Bytes record;
    try {
        record.resize(kDataHeaderSize + length);
    } catch (const std::bad_alloc &) {
        return kRecordFailure;
    }
    StoreDataHeader(record.data(), {time, code, static_cast<uint32_t>(length)});
    // The closing record passes a null body with length 0, which must not reach memcpy.
    if (length)
        std::memcpy(record.data() + kDataHeaderSize, body, length);
    // Taken before the write, since the index must point at the record's start.
    const uint64_t pos = data.Position();
    if (!data.Write(record.data(), record.size()))
        return kRecordFailure;
    // The index stores 32-bit offsets. Clamping keeps a very large position large, where wrapping
    // would make it small again and defeat the size limit in Append.
    lastRecordOffset = static_cast<uint32_t>(std::min<uint64_t>(pos, 0xFFFFFFFFu));
    if (indexed) {
        // 0xFFFF stands for no channel and remains unless a key-frame code supplies one.
        IndexRecord r{time, lastRecordOffset, code, 0xFFFF};
        if (IsKeyFrameIndexed(code) && length >= 2)
            r.channel = LoadLE16(body);
        uint8_t b[kIndexRecordSize];
        StoreIndexRecord(b, r);
        if (!index.Write(b, sizeof b))
            return kRecordFailure;
    }
    return kRecordDone;
}

uint32_t RecordWriter::Append(uint16_t code, const uint8_t *body, size_t length, bool keyFrame,
                              uint32_t tick) {
    // Tested before `open`, so records arriving during a suspension are dropped and still reported
    // as done.
    if (suspended)
        return kRecordDone;
    if (!open)
        return kRecordFailure;
    // The record that reaches the limit returns kRecordSizeLimit below; later ones are dropped
    // here and reported as done.
    if (lastRecordOffset >= kSizeLimit)
        return kRecordDone;
    // The closing record is the writer's own; a code 0 from outside would end the data early.
    if (code == REC_CLOSE)
        return kRecordFailure;
    const uint32_t r = WriteOne(code, body, length, tick - startTick, NeedsIndex(code, keyFrame));
    if (r != kRecordDone)
        return r;
    return lastRecordOffset >= kSizeLimit ? kRecordSizeLimit : kRecordDone;
}

// Attachments carry time 0 and no index record, and they pass by the suspension and size tests of
// Append.
uint32_t RecordWriter::AppendAttachment(uint16_t code, const uint8_t *body, size_t length) {
    return WriteOne(code, body, length, 0, false);
}

uint32_t RecordWriter::Finish(uint32_t now, uint32_t tick) {
    if (!open)
        return kRecordFailure;
    // Begin does not reset this flag, so it is cleared here for the next recording.
    suspended = false;
    const uint32_t r = WriteOne(REC_CLOSE, nullptr, 0, tick - startTick, true);
    if (r != kRecordDone)
        return r;
    // Must be read before the seek back to the head. It marks the end of the data and is stored as
    // the place of the index.
    const uint64_t end = data.Position();
    indexOffset = static_cast<uint32_t>(std::min<uint64_t>(end, 0xFFFFFFFFu));
    uint8_t tail[10];
    StoreLE32(tail, now);
    StoreLE32(tail + 4, indexOffset);
    StoreLE16(tail + 8, skinCount);
    // The ten bytes replace end time, index offset and skin count at 6, 10 and 14. The last seek
    // returns to the end, so that what is written next follows the data.
    if (!data.Seek(6) || !data.Write(tail, sizeof tail) || !data.Seek(end))
        return kRecordFailure;
    open = false;
    return kRecordDone;
}

// ---------------------------------------------------------------------------------------------

size_t MemorySource::Read(uint8_t *out, size_t length) {
    // Seek refuses positions past the end, so `at` never exceeds `size` and the subtraction cannot
    // wrap. At the end, fewer bytes or none are returned.
    const size_t n = std::min(length, size - at);
    if (n)
        std::memcpy(out, data + at, n);
    at += n;
    return n;
}

bool MemorySource::Seek(uint64_t position) {
    if (position > size)
        return false;
    at = static_cast<size_t>(position);
    return true;
}

bool MemorySink::Write(const uint8_t *data, size_t length) {
    // The buffer grows only when the write passes its end; a write further in replaces bytes, as
    // Finish needs for the head.
    if (bytes.size() < at + length)
        bytes.resize(at + length);
    if (length)
        std::memcpy(bytes.data() + at, data, length);
    at += length;
    return true;
}

bool MemorySink::Seek(uint64_t position) {
    // The end itself is a valid position, but nothing beyond it, so no gap can arise.
    if (position > bytes.size())
        return false;
    at = static_cast<size_t>(position);
    return true;
}

std::u16string DecodeLatin1(const uint8_t *p, size_t n) {
    std::u16string out;
    for (size_t i = 0; i < n && p[i]; ++i)
        out.push_back(static_cast<char16_t>(p[i]));
    return out;
}

uint32_t RecordPlayback::Open(RecordSource &from) {
    Close();
    uint8_t b[18] = {};
    // The version is read alone, because it decides how long the rest of the head is.
    if (!from.Seek(0) || from.Read(b, 2) != 2)
        return kPlayCannotOpen;
    const uint16_t version = LoadLE16(b);
    const size_t size = HeadSize(version);
    if (size == 0)
        return kPlayTooOld;
    if (from.Read(b + 2, size - 2) != size - 2)
        return kPlayCannotOpen;
    head = {};
    head.version = version;
    head.startTime = LoadLE32(b + 2);
    head.endTime = LoadLE32(b + 6);
    head.indexOffset = LoadLE32(b + 10);
    if (size >= 16)
        head.skinCount = LoadLE16(b + 14);
    if (size == 18)
        head.ansiProductFlag = LoadLE16(b + 16);
    source = &from;
    // Needs `source` and `head.version` to be set already, as it places the source behind the
    // head.
    Rewind();
    return kRecordDone;
}

void RecordPlayback::Close() {
    playing = paused = false;
    source = nullptr;
}

void RecordPlayback::Rewind() {
    if (!source)
        return;
    const uint32_t start = static_cast<uint32_t>(HeadSize(head.version));
    source->Seek(start);
    // True means the next header still has to be read at the source's position. False means
    // `current` already holds it and the source stands at its body.
    headerPending = true;
    headerPosition = nextPlayPosition = start;
    currentPlayTime = 0;
}

bool RecordPlayback::InData(uint64_t position) const {
    // An index offset of 0 belongs to a recording that was never finished; its data runs to the
    // end of the file.
    if (head.indexOffset != 0 && position >= head.indexOffset)
        return false;
    return position < source->Size();
}

bool RecordPlayback::ReadHeader(DataHeader &h) {
    uint8_t b[kDataHeaderSize];
    if (source->Read(b, sizeof b) != sizeof b)
        return false;
    h = LoadDataHeader(b);
    return true;
}

bool RecordPlayback::ReadBody(const DataHeader &h, Bytes &body) {
    const uint64_t pos = source->Position(), size = source->Size();
    const uint64_t left = pos <= size ? size - pos : 0;
    // The length comes from the file, so it is tested before the buffer is sized by it.
    if (h.length > left || h.length > kMaxBodyBytes)
        return false;
    // Eight spare zero bytes: readers of short bodies find zeros rather than the next record.
    body.assign(h.length + 8u, 0);
    return source->Read(body.data(), h.length) == h.length;
}

std::u16string RecordPlayback::NameOf(const uint8_t *p, size_t fieldBytes) const {
    if (head.version >= kFirstUnicodeVersion)
        return LoadUtf16Field(p, fieldBytes / 2);
    return ansi(p, strnlen(reinterpret_cast<const char *>(p), fieldBytes));
}

void RecordPlayback::ReadAttachments(uint16_t code, const std::function<void(const Attachment &)> &sink) {
    if (!source)
        return;
    const size_t field = code == REC_AGENDA_FILE && head.version < kFirstUnicodeVersion ? kAnsiNameFieldBytes
                                                                                        : kNameFieldBytes;
    Bytes body;
    for (;;) {
        if (headerPending) {
            headerPosition = static_cast<uint32_t>(source->Position());
            if (!InData(headerPosition) || !ReadHeader(current))
                return;
        }
        // The first record of another kind ends the run. Its header is already read and stays in
        // `current`, so the next reader goes on from there without losing it.
        if (current.code != code) {
            headerPending = false;
            return;
        }
        headerPending = true;
        if (!ReadBody(current, body))
            return;
        nextPlayPosition = static_cast<uint32_t>(source->Position());
        // A record too short for its name field is passed over, and the next one is tried.
        if (current.length < field)
            continue;
        // The content points into `body`, which the next round overwrites, so the sink must copy
        // what it wants to keep.
        sink(Attachment{NameOf(body.data(), field), body.data() + field, current.length - field});
    }
}

void RecordPlayback::ReadAgendaAttachments(const std::function<void(const Attachment &)> &sink) {
    Rewind();
    ReadAttachments(REC_AGENDA_FILE, sink);
}

void RecordPlayback::ReadSkinAttachments(const std::function<void(const Attachment &)> &sink) {
    // Without a rewind: it continues where the agenda attachments ended, so those have to be read
    // first.
    ReadAttachments(REC_SKIN_FILE, sink);
}

std::optional<std::u16string> RecordPlayback::ReadProductName() {
    if (!source)
        return std::nullopt;
    source->Seek(HeadSize(head.version));
    DataHeader h;
    Bytes body;
    // Other records are stepped over by their length until a name turns up or a 301 ends the
    // search. No name gives an empty string, while nullopt means that no file is open.
    while (InData(source->Position()) && ReadHeader(h)) {
        if (h.code == REC_PRODUCT_NAME) {
            if (!ReadBody(h, body))
                return std::u16string();
            const size_t n = std::min<size_t>(h.length, kNameFieldBytes);
            std::u16string name = head.version >= kFirstUnicodeVersion
                                      ? LoadUtf16Field(body.data(), n / 2)
                                      : ansi(body.data(), strnlen(reinterpret_cast<const char *>(body.data()),
                                                                  std::min<size_t>(n, kAnsiNameFieldBytes)));
            // Playback goes on with the record behind the name.
            headerPending = true;
            nextPlayPosition = static_cast<uint32_t>(source->Position());
            return name;
        }
        if (h.code == 301)
            break;
        const uint64_t next = source->Position() + h.length;
        if (next > source->Size() || !source->Seek(next))
            break;
    }
    return std::u16string();
}

// Checks the run of name records at the current position: each must equal `appName`, and the first
// record of another kind ends the run with the accepting result 1. That record's header stays read
// in `current` for the player.
uint32_t RecordPlayback::CheckAnsiProductName(const std::u16string &appName, std::u16string &name) {
    if (!source)
        return kRecordFailure;
    Bytes body;
    for (;;) {
        if (headerPending) {
            headerPosition = static_cast<uint32_t>(source->Position());
            if (!InData(headerPosition) || !ReadHeader(current))
                return 1;
        }
        if (current.code != REC_PRODUCT_NAME) {
            headerPending = false;
            return 1;
        }
        headerPending = true;
        if (!ReadBody(current, body))
            return kRecordFailure;
        nextPlayPosition = static_cast<uint32_t>(source->Position());
        const size_t n = std::min<size_t>(current.length, kAnsiNameFieldBytes);
        name = ansi(body.data(), strnlen(reinterpret_cast<const char *>(body.data()), n));
        // The comparison uses the name cut to 31 units.
        if (name.size() > 31)
            name.resize(31);
        if (name != appName)
            return kPlayOtherProduct;
    }
}

uint32_t RecordPlayback::CheckProduct(const std::u16string &appName, std::u16string &name) {
    name.clear();
    const uint16_t v = head.version;
    const bool ansiHead = (v >= 5427 && v <= 5431) || (v >= 5500 && v <= 5501);
    if (ansiHead && head.ansiProductFlag)
        return CheckAnsiProductName(appName, name);
    // Files this old without the flag are accepted with no comparison, and `name` stays empty.
    if (v < 5502)
        return 1;
    const std::optional<std::u16string> found = ReadProductName();
    // A missing name counts as another product too; a name that was found is handed back so the
    // caller can show it.
    if (!found || found->empty() || *found != appName) {
        if (found)
            name = *found;
        return kPlayOtherProduct;
    }
    name = *found;
    return 1;
}

void RecordPlayback::OnStopped(bool) {}

void RecordPlayback::StopPlaying(bool closeFile) {
    playing = false;
    paused = false;
    // The flags are already cleared when the handler runs, but the file is still open and is
    // closed only afterwards.
    OnStopped(closeFile);
    if (closeFile)
        Close();
}

bool RecordPlayback::PlayUntil(uint32_t playTime, bool single) {
    if (!playing || !source)
        return false;
    Bytes body;
    try {
        while (playing && !paused) {
            if (timerKilled && !single)
                return true;
            bool ended = false;
            if (headerPending) {
                headerPosition = nextPlayPosition = static_cast<uint32_t>(source->Position());
                ended = !InData(headerPosition) || !ReadHeader(current);
            }
            if (!ended) {
                currentPlayTime = current.time;
                // The record is not due yet. Its header stays in `current` with the body unread,
                // so a record at 1040 met with a play time of 1000 waits for a call with 1040 or
                // more.
                if (playTime < current.time) {
                    headerPending = false;
                    return true;
                }
                headerPending = true;
                ended = !ReadBody(current, body);
            }
            // The end of the data and a record that cannot be read are treated alike. Playing
            // stops before the event is sent, and the file stays open.
            if (ended) {
                StopPlaying(false);
                OnPlayEvent(kPlayEnd);
                return true;
            }
            // The handler may pause, stop or close: the loop condition notices the first two, and
            // the test of `source` the last.
            OnPlayPacket(current.code, body.data(), current.length, false, headerPosition);
            if (!source)
                return true;
            nextPlayPosition = static_cast<uint32_t>(source->Position());
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

void RecordPlayback::SeekTo(bool forward, uint32_t seconds) {
    if (!source)
        return;
    seekTarget = seconds * 1000u;
    // A header read ahead belongs to the old position and must not be used after the seek.
    headerPending = true;
    const uint64_t size = source->Size();
    // A recording that never stopped has no index: its data is scanned instead, so that no
    // record is taken for an index record.
    if (head.indexOffset == 0 || head.indexOffset > size) {
        ScanWithoutIndex(seekTarget, forward);
        return;
    }
    source->Seek(head.indexOffset);
    if (!SeekByIndex(seekTarget, forward))
        return;
    DataHeader h;
    // The index leads only near the target. From there the headers are followed one by one to the
    // first record at or after it.
    while (source->Position() < head.indexOffset) {
        const uint64_t pos = source->Position();
        if (!ReadHeader(h))
            break;
        if (seekTarget <= h.time) {
            // Back to the header's start, since playing will read it again.
            source->Seek(pos);
            break;
        }
        const uint64_t next = pos + kDataHeaderSize + h.length;
        // A record that would reach into the index is not stepped over; the source stays at its
        // start.
        if (next > head.indexOffset) {
            source->Seek(pos);
            break;
        }
        source->Seek(next);
    }
}

bool RecordPlayback::SeekByIndex(uint32_t target, bool forward) {
    uint8_t b[kIndexRecordSize];
    if (forward) {
        // Only what lies after the current play time is replayed.
        while (source->Read(b, sizeof b) == sizeof b) {
            if (LoadIndexRecord(b).time >= currentPlayTime) {
                // The entry just read belongs to the replay, so the source goes back by one index
                // record.
                source->Seek(source->Position() - kIndexRecordSize);
                break;
            }
        }
    }
    std::optional<uint64_t> lastData;
    Bytes body;
    try {
        while (playing) {
            if (source->Read(b, sizeof b) != sizeof b)
                return true;
            const IndexRecord r = LoadIndexRecord(b);
            // The first entry past the target ends the pass. Playing resumes at the last media
            // record's start or behind the last delivered record, and with neither at the old play
            // position.
            if (r.time > target) {
                source->Seek(lastData ? *lastData : nextPlayPosition);
                return true;
            }
            // Media is not delivered here; its channel, code and offset are noted for
            // ReplayMediaSince.
            if (IsSeekMediaCode(r.code)) {
                AddMediaIndex(r.channel, r.offset, r.code);
                lastData = r.offset;
                continue;
            }
            // Index and data share one source, so the place in the index is kept and restored
            // after the record has been delivered.
            const uint64_t indexPos = source->Position();
            if (r.offset >= head.indexOffset || !source->Seek(r.offset))
                return true;
            DataHeader h;
            if (!ReadHeader(h) || !ReadBody(h, body))
                return true;
            lastData = source->Position();
            OnPlayPacket(h.code, body.data(), h.length, true, static_cast<uint32_t>(*lastData));
            // A handler closed the file; false keeps SeekTo from using the source again.
            if (!source)
                return false;
            source->Seek(indexPos);
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

void RecordPlayback::ScanWithoutIndex(uint32_t target, bool forward) {
    // Going back replays from the start of the data, going forward only from the next unplayed
    // record.
    uint64_t pos = forward ? nextPlayPosition : HeadSize(head.version);
    source->Seek(pos);
    DataHeader h;
    Bytes body;
    while (InData(pos) && ReadHeader(h) && h.time <= target && ReadBody(h, body)) {
        const uint64_t next = source->Position();
        // Without an index there is no telling key frames: media waits for the next one.
        if (!HasChannelPrefix(h.code))
            OnPlayPacket(h.code, body.data(), h.length, true, static_cast<uint32_t>(next));
        if (!source)
            return;
        pos = next;
    }
    // `pos` moves only past records that were handled, so a header read beyond the target is
    // undone here and playing begins with it.
    source->Seek(pos);
}

// Walks the data from `offset` to the present position and delivers the media a seek held back,
// then restores the position.
void RecordPlayback::ReplayMediaSince(uint32_t offset) {
    if (!source)
        return;
    const uint64_t p = source->Position();
    if (!source->Seek(offset))
        return;
    DataHeader h;
    Bytes body;
    for (uint64_t pos = offset; pos < p && InData(pos); pos = source->Position()) {
        if (!ReadHeader(h))
            break;
        if (IsSeekMediaCode(h.code)) {
            if (!ReadBody(h, body))
                break;
            if (h.length < 2)
                continue;
            const uint32_t keyAt = FindMediaIndex(LoadLE16(body.data()), h.code);
            // Only records at or after the noted key position of their channel and code are
            // delivered, because earlier ones lack the frame they build on. 0xFFFFFFFF means that
            // none was noted.
            if (keyAt != 0xFFFFFFFFu && keyAt <= pos)
                OnPlayPacket(h.code, body.data(), h.length, false, 0xFFFFFFFFu);
            if (!source)
                return;
        } else {
            const uint64_t next = source->Position() + h.length;
            if (next > source->Size() || !source->Seek(next))
                break;
        }
    }
    source->Seek(p);
}

} // namespace wire::record
