// The record file: heads by version, the record filter and index rule, the size limit, speed
// scaling, and playback with its end, seeks and media replay, over files the real writer made.
#include "RecordFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace wire::record;
using recordtest::Body;
using recordtest::FileBuilder;
using recordtest::JournalPlayback;
using recordtest::Media;
using wire::LoadLE16;
using wire::LoadLE32;
using wire::StoreLE16;
using wire::StoreLE32;

TEST(RecordFilter, RecordableCodesAndIndexRule) {
    struct Row {
        uint16_t code;
        bool recordable;
        bool indexedKey, indexedPlain;
    } rows[] = {
        {300, true, true, true},    {331, false, true, true},  {332, true, true, true},
        {360, true, true, true},    {369, false, true, true},  {506, true, true, true},
        {532, false, true, true},   {533, true, true, true},   {1000, true, false, false},
        {2000, false, true, true},  {2010, true, true, false}, {2020, true, true, false},
        {2030, false, true, true},  {2040, true, true, false}, {2201, true, true, false},
        {2202, true, true, true},   {3000, true, true, true},  {3010, true, false, false},
        {3011, true, false, false}, {3012, true, true, true},  {3013, false, true, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(IsRecordable(r.code), r.recordable);
        EXPECT_EQ(NeedsIndex(r.code, true), r.indexedKey);
        EXPECT_EQ(NeedsIndex(r.code, false), r.indexedPlain);
    }
}

TEST(RecordWriter, IndexHoldsControlKeyFramesAndPositionButNoVoice) {
    FileBuilder f;
    f.Add(323, Bytes(152, 1), 5);
    f.Add(1000, Media(7, 2), 6);        // voice: never indexed
    f.Add(2020, Media(9, 3), 7, true);  // key frame: channel from the body
    f.Add(2010, Media(9, 4), 8, false); // not a key frame
    f.Add(2202, Media(4, 5), 9);        // media position: channel 0xFFFF
    const Bytes file = f.Finish(20);
    const uint32_t indexOffset = LoadLE32(file.data() + 10);
    ASSERT_EQ((file.size() - indexOffset) % kIndexRecordSize, 0u);
    std::vector<std::pair<uint16_t, uint16_t>> got;
    for (size_t at = indexOffset; at < file.size(); at += kIndexRecordSize) {
        const IndexRecord r = LoadIndexRecord(file.data() + at);
        got.push_back({r.code, r.channel});
        // Every index record names the header of its data record.
        EXPECT_EQ(LoadDataHeader(file.data() + r.offset).code, r.code);
        EXPECT_EQ(LoadDataHeader(file.data() + r.offset).time, r.time);
    }
    const std::vector<std::pair<uint16_t, uint16_t>> want = {
        {323, 0xFFFF}, {2020, 9}, {2202, 0xFFFF}, {0, 0xFFFF}};
    EXPECT_EQ(got, want);
    // The head: start, end and index offset; the closing record right before the index.
    EXPECT_EQ(LoadLE16(file.data()), 5786);
    EXPECT_EQ(LoadLE32(file.data() + 2), 1700000000u);
    EXPECT_EQ(LoadLE32(file.data() + 6), 1700000100u);
    const DataHeader closing = LoadDataHeader(file.data() + indexOffset - kDataHeaderSize);
    EXPECT_EQ(closing.code, 0);
    EXPECT_EQ(closing.length, 0u);
    EXPECT_EQ(closing.time, 20u);
}

// Stands for a file already written far: keeps only the position, so the size limit is reached
// without its bytes.
struct SparseSink final : RecordSink {
    uint64_t pos = 0;
    bool Write(const uint8_t *, size_t n) override {
        pos += n;
        return true;
    }
    bool Seek(uint64_t p) override {
        pos = p;
        return true;
    }
    uint64_t Position() const override { return pos; }
};

TEST(RecordWriter, SizeLimitReportsOnceThenDropsAllButTheClosingRecord) {
    SparseSink data;
    MemorySink index;
    RecordWriter w(data, index);
    ASSERT_EQ(w.Begin(5786, 1, 0), kRecordDone);
    ASSERT_TRUE(data.Seek(kSizeLimit - 40));
    const Bytes body(20, 7); // 30-byte records
    struct Step {
        uint32_t result;
        uint64_t endsAt;
    } steps[] = {
        {kRecordDone, kSizeLimit - 10},      // starts below the limit
        {kRecordDone, kSizeLimit + 20},      // starts below, ends beyond: still fine
        {kRecordSizeLimit, kSizeLimit + 50}, // the first to start at or past it: written, reported
        {kRecordDone, kSizeLimit + 50},      // dropped from here on
        {kRecordDone, kSizeLimit + 50},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(w.Append(323, body.data(), body.size(), false, 1), s.result);
        EXPECT_EQ(data.Position(), s.endsAt);
    }
    EXPECT_EQ(index.bytes.size(), 3 * kIndexRecordSize);
    EXPECT_EQ(w.Finish(2, 4), kRecordDone); // the closing record is always written
    EXPECT_EQ(w.IndexOffset(), kSizeLimit + 60);
    EXPECT_EQ(LoadIndexRecord(index.bytes.data() + 3 * kIndexRecordSize).offset, kSizeLimit + 50);
}

TEST(RecordWriter, AttachmentsAreWrittenWhileAppendsAreSuspended) {
    FileBuilder f;
    f.writer.SetSuspended(true);
    const Bytes agenda(64 + 3, 1);
    EXPECT_EQ(f.writer.AppendAttachment(REC_AGENDA_FILE, agenda.data(), agenda.size()), kRecordDone);
    EXPECT_EQ(f.Add(323, Bytes(152), 1), kRecordDone); // dropped, not failed
    f.writer.SetSuspended(false);
    const Bytes file = f.Finish(2);
    EXPECT_EQ(LoadDataHeader(file.data() + 16).code, REC_AGENDA_FILE);
    EXPECT_EQ(LoadDataHeader(file.data() + 16 + 10 + 67).code, 0); // next is the closing record
}

TEST(RecordHead, VersionsChooseTheHead) {
    struct Row {
        uint16_t version;
        size_t bytes; // head bytes written
        uint32_t result;
        uint16_t skins, ansiFlag;
    } rows[] = {
        {5202, 16, kPlayTooOld, 0, 0}, {5203, 14, kRecordDone, 0, 0}, {5380, 14, kRecordDone, 0, 0},
        {5381, 16, kRecordDone, 3, 0}, {5427, 18, kRecordDone, 3, 9}, {5431, 18, kRecordDone, 3, 9},
        {5432, 16, kRecordDone, 3, 0}, {5501, 18, kRecordDone, 3, 9}, {5502, 16, kRecordDone, 3, 0},
        {5786, 16, kRecordDone, 3, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.version);
        Bytes file(r.bytes + 10, 0);
        StoreLE16(file.data(), r.version);
        StoreLE32(file.data() + 2, 11);
        StoreLE32(file.data() + 6, 22);
        StoreLE32(file.data() + 10, 0);
        if (r.bytes >= 16)
            StoreLE16(file.data() + 14, 3);
        if (r.bytes == 18)
            StoreLE16(file.data() + 16, 9);
        // The first data record right behind the head.
        StoreDataHeader(file.data() + r.bytes, {0, 533, 0});
        MemorySource src(file.data(), file.size());
        JournalPlayback p;
        ASSERT_EQ(p.Open(src), r.result);
        if (r.result != kRecordDone)
            continue;
        EXPECT_EQ(p.Head().endTime, 22u);
        EXPECT_EQ(p.Head().skinCount, r.skins);
        EXPECT_EQ(p.Head().ansiProductFlag, r.ansiFlag);
        p.playing = true;
        p.PlayUntil(0, true);
        ASSERT_FALSE(p.played.empty());
        EXPECT_EQ(p.played[0].code, 533);
        EXPECT_EQ(p.played[0].position, r.bytes);
        // A head cut short cannot be read.
        MemorySource cut(file.data(), r.bytes - 1);
        EXPECT_EQ(JournalPlayback().Open(cut), kPlayCannotOpen);
    }
    MemorySource empty(nullptr, 0);
    EXPECT_EQ(JournalPlayback().Open(empty), kPlayCannotOpen);
}

TEST(SpeedScale, LagsATickAtSpeedZeroAndDoublesFromTheSwitch) {
    SpeedScale s;
    EXPECT_EQ(s.Scale(40, 0), 0u);  // the first tick reports 0
    EXPECT_EQ(s.Scale(80, 0), 40u); // then the previous tick's wall time
    uint32_t w = 80, t = 0;
    for (; w < 10000; w += 40)
        t = s.Scale(w, 0);
    EXPECT_EQ(t, w - 80);
    // Double speed from about 10 s on: 2 ms of play time per wall-clock millisecond.
    const uint32_t first = s.Scale(w, 1);
    EXPECT_NEAR(static_cast<double>(first), 10000.0, 200.0);
    const uint32_t second = s.Scale(w + 40, 1);
    EXPECT_EQ(second - first, 80u);
    // Back to normal speed: continues 1:1 from where it is.
    const uint32_t third = s.Scale(w + 80, 0);
    EXPECT_EQ(third - second, 40u);
    EXPECT_EQ(s.Scale(w + 120, 0) - third, 40u);
    // Four times from a reset clock at the start of a playback.
    SpeedScale q;
    EXPECT_EQ(q.Scale(40, 2), 40u);
    EXPECT_EQ(q.Scale(80, 2), 200u);
}

TEST(SpeedScale, PeriodAndExponentLimits) {
    const struct {
        int exponent;
        uint32_t period;
    } rows[] = {{-3, 40}, {0, 40}, {1, 20}, {2, 10}, {7, 10}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.exponent);
        EXPECT_EQ(TimerPeriodMs(r.exponent), r.period);
    }
    EXPECT_EQ(WallTime(5000, 1000, 500), 3500u);
    EXPECT_EQ(WallTime(100, 0xFFFFFF00u, 0), 100u + 0xFFu); // the tick counter wrapped
}

TEST(RecordHead, FileVersionFromProgramVersion) {
    EXPECT_EQ(FileVersion(5, 7, 8, 6), 5786);
    EXPECT_EQ(FileVersion(5, 7, 10, 1), static_cast<uint16_t>(57101));
    EXPECT_EQ(FileVersion(1, 0, 0, 0), 1000);
}

// The writer's 16-byte head and today's layouts are read back only under a version that says
// so: a program version that reads as an old file (14- or 18-byte head, old layouts) or as
// nothing stamps this program's own version.
TEST(RecordHead, WrittenVersionReadsBackAsTheHeadWritten) {
    const struct {
        uint32_t program;
        uint16_t stamped;
    } rows[] = {{5786, 5786}, {6000, 6000}, {5724, 5724}, {0, 5786}, {5203, 5786},
                {5380, 5786}, {5427, 5786}, {5501, 5786}, {5723, 5786}, {0x10000u + 5786, 5786}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.program);
        EXPECT_EQ(WritableVersion(r.program), r.stamped);
        EXPECT_EQ(HeadSize(WritableVersion(r.program)), 16u);
    }
}

// A file of three seconds: the product name, a join, chat at 1 s and 2 s, a key frame at 1.5 s
// and a frame after it, then the closing record.
Bytes ThreeSeconds() {
    FileBuilder f;
    f.AddProductName(u"Velmora");
    f.Add(301, Bytes(674, 0x30), 0);
    f.Add(323, Bytes(152, 0x23), 500);
    f.Add(461, Body({1, 0, 2, 0, 0, 0, 0, 0, 'h', 0}), 1000);
    f.Add(2010, Media(3, 0xA1), 1500, true);
    f.Add(2010, Media(3, 0xA2), 1600, false);
    f.Add(461, Body({2, 0, 2, 0, 0, 0, 0, 0, 'i', 0}), 2000);
    f.Add(2010, Media(3, 0xA3), 2100, false);
    return f.Finish(3000);
}

TEST(RecordPlayback, PlaysByTimeAndEndsAtTheClosingRecord) {
    const Bytes file = ThreeSeconds();
    MemorySource src(file.data(), file.size());
    JournalPlayback p;
    ASSERT_EQ(p.Open(src), kRecordDone);
    std::u16string name;
    EXPECT_EQ(p.CheckProduct(u"Velmora", name), 1u);
    EXPECT_EQ(name, u"Velmora");
    p.playing = true;
    ASSERT_TRUE(p.PlayUntil(0, true));
    EXPECT_EQ(p.Codes(false), (std::vector<uint16_t>{301}));
    ASSERT_TRUE(p.PlayUntil(1500, false));
    EXPECT_EQ(p.Codes(false), (std::vector<uint16_t>{301, 323, 461, 2010}));
    EXPECT_TRUE(p.events.empty());
    ASSERT_TRUE(p.PlayUntil(5000, false));
    EXPECT_EQ(p.played.back().code, 0);
    EXPECT_EQ(p.events, (std::vector<uint32_t>{kPlayEnd}));
    EXPECT_FALSE(p.playing);
    // The other product's file.
    JournalPlayback other;
    MemorySource again(file.data(), file.size());
    ASSERT_EQ(other.Open(again), kRecordDone);
    EXPECT_EQ(other.CheckProduct(u"velmora", name), kPlayOtherProduct);
}

TEST(RecordPlayback, ForwardSeekReplaysNothingOlderBackwardReplaysAll) {
    const Bytes file = ThreeSeconds();
    MemorySource src(file.data(), file.size());
    JournalPlayback p;
    ASSERT_EQ(p.Open(src), kRecordDone);
    std::u16string name;
    ASSERT_EQ(p.CheckProduct(u"Velmora", name), 1u);
    p.playing = true;
    ASSERT_TRUE(p.PlayUntil(1200, false)); // up to the first chat
    p.played.clear();

    p.SeekTo(true, 2); // forward to 2 s: only what lies after 1.2 s, up to 2 s
    ASSERT_EQ(p.Codes(true), (std::vector<uint16_t>{461}));
    EXPECT_EQ(p.played[0].first, 2); // the second chat, not the first
    ASSERT_EQ(p.media.size(), 1u);
    EXPECT_EQ(p.media[0].code, 2010);
    EXPECT_EQ(p.media[0].channel, 3);
    // Media since the key frame come again: the key frame and the frame after it.
    p.played.clear();
    p.ReplayMediaSince(p.media[0].offset);
    std::vector<uint8_t> frames;
    for (const auto &pl : p.played)
        if (pl.code == 2010 && pl.position == 0xFFFFFFFFu)
            frames.push_back(pl.first);
    EXPECT_EQ(frames, (std::vector<uint8_t>{3, 3}));
    p.played.clear();
    ASSERT_TRUE(p.PlayUntil(2100, false));
    EXPECT_EQ(p.Codes(false), (std::vector<uint16_t>{2010})); // goes on after the target

    p.played.clear();
    p.media.clear();
    p.SeekTo(false, 2); // backward to 2 s: every control record from the start
    EXPECT_EQ(p.Codes(true), (std::vector<uint16_t>{3012, 301, 323, 461, 461}));
    p.played.clear();
    ASSERT_TRUE(p.PlayUntil(2100, false));
    EXPECT_EQ(p.Codes(false), (std::vector<uint16_t>{2010}));
}

TEST(RecordPlayback, UnstoppedFileEndsAt4039AndSeeksWithoutReadingDataAsIndex) {
    FileBuilder f;
    f.AddProductName(u"Velmora");
    f.Add(301, Bytes(674), 0);
    f.Add(461, Body({1, 0, 2, 0, 0, 0, 0, 0, 'a', 0}), 1000);
    f.Add(2010, Media(3, 1), 1500, true);
    f.Add(461, Body({1, 0, 2, 0, 0, 0, 0, 0, 'b', 0}), 3000);
    Bytes file = f.Unfinished();
    file.resize(file.size() - 3); // the last record cut short
    MemorySource src(file.data(), file.size());
    JournalPlayback p;
    ASSERT_EQ(p.Open(src), kRecordDone);
    EXPECT_EQ(p.Head().indexOffset, 0u);
    p.playing = true;
    p.SeekTo(false, 2);
    EXPECT_EQ(p.Codes(true), (std::vector<uint16_t>{3012, 301, 461}));
    EXPECT_TRUE(p.media.empty());
    ASSERT_TRUE(p.PlayUntil(2500, false));
    EXPECT_EQ(p.Codes(false), (std::vector<uint16_t>{})); // the frame lies before 2 s: skipped
    ASSERT_TRUE(p.PlayUntil(10000, false));
    EXPECT_EQ(p.Codes(false), (std::vector<uint16_t>{}));
    EXPECT_EQ(p.events, (std::vector<uint32_t>{kPlayEnd}));
}

TEST(RecordPlayback, SeekBeyondTheLastIndexRecordEndsAtTheNextTick) {
    const Bytes file = ThreeSeconds();
    MemorySource src(file.data(), file.size());
    JournalPlayback p;
    ASSERT_EQ(p.Open(src), kRecordDone);
    p.playing = true;
    p.SeekTo(true, 60);
    EXPECT_GE(src.Position(), LoadLE32(file.data() + 10));
    p.played.clear();
    ASSERT_TRUE(p.PlayUntil(0xFFFFFFFFu, false));
    EXPECT_TRUE(p.played.empty());
    EXPECT_EQ(p.events, (std::vector<uint32_t>{kPlayEnd}));
}

TEST(RecordPlayback, AttachmentsAndProductNamesOfEveryForm) {
    FileBuilder f(5786);
    f.writer.SetSuspended(true);
    auto attach = [&](uint16_t code, const std::u16string &name, const Bytes &content) {
        Bytes b(64);
        wire::StoreUtf16Field(b.data(), 32, name);
        b.insert(b.end(), content.begin(), content.end());
        f.writer.AppendAttachment(code, b.data(), b.size());
    };
    attach(REC_AGENDA_FILE, u"C42_doc.pdf", {1, 2, 3});
    attach(REC_AGENDA_FILE, u"C42_empty.txt", {});
    const Bytes shortBody(10, 0); // shorter than its name field: skipped
    f.writer.AppendAttachment(REC_AGENDA_FILE, shortBody.data(), shortBody.size());
    attach(REC_SKIN_FILE, u"back.bmp", {9});
    f.writer.SetSuspended(false);
    f.AddProductName(u"Velmora");
    f.Add(301, Bytes(674), 0);
    const Bytes file = f.Finish(10);
    MemorySource src(file.data(), file.size());
    JournalPlayback p;
    ASSERT_EQ(p.Open(src), kRecordDone);
    std::vector<std::pair<std::u16string, size_t>> agenda, skins;
    p.ReadAgendaAttachments([&](const Attachment &a) { agenda.push_back({a.name, a.size}); });
    p.ReadSkinAttachments([&](const Attachment &a) { skins.push_back({a.name, a.size}); });
    EXPECT_EQ(agenda,
              (std::vector<std::pair<std::u16string, size_t>>{{u"C42_doc.pdf", 3}, {u"C42_empty.txt", 0}}));
    EXPECT_EQ(skins, (std::vector<std::pair<std::u16string, size_t>>{{u"back.bmp", 1}}));
    std::u16string name;
    EXPECT_EQ(p.CheckProduct(u"Velmora", name), 1u);
    p.playing = true;
    ASSERT_TRUE(p.PlayUntil(0, true));
    EXPECT_EQ(p.Codes(false), (std::vector<uint16_t>{301})); // play starts after the name

    // An ANSI name in an 18-byte head with the flag set; a different one is another product's.
    for (const char *ansiName : {"Velmora", "Other"}) {
        SCOPED_TRACE(ansiName);
        Bytes old(18, 0);
        StoreLE16(old.data(), 5500);
        StoreLE16(old.data() + 16, 1);
        Bytes rec(10 + 32, 0);
        StoreDataHeader(rec.data(), {0, REC_PRODUCT_NAME, 32});
        memcpy(rec.data() + 10, ansiName, strlen(ansiName));
        old.insert(old.end(), rec.begin(), rec.end());
        MemorySource s(old.data(), old.size());
        JournalPlayback q;
        ASSERT_EQ(q.Open(s), kRecordDone);
        EXPECT_EQ(q.CheckProduct(u"Velmora", name),
                  std::string(ansiName) == "Velmora" ? 1u : kPlayOtherProduct);
    }
    // From 5502 a file without a name is another product's.
    FileBuilder anonymous;
    anonymous.Add(301, Bytes(674), 0);
    const Bytes noName = anonymous.Finish(1);
    MemorySource s(noName.data(), noName.size());
    JournalPlayback q;
    ASSERT_EQ(q.Open(s), kRecordDone);
    EXPECT_EQ(q.CheckProduct(u"Velmora", name), kPlayOtherProduct);
}

TEST(RecordPlayback, EveryPrefixOfAFilePlaysWithoutFault) {
    const Bytes file = ThreeSeconds();
    for (size_t n = 0; n <= file.size(); ++n) {
        Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        MemorySource src(cut.data(), cut.size());
        JournalPlayback p;
        if (p.Open(src) != kRecordDone)
            continue;
        std::u16string name;
        p.CheckProduct(u"Velmora", name);
        p.playing = true;
        p.PlayUntil(1200, false);
        p.SeekTo(false, 1);
        p.ReplayMediaSince(0);
        p.PlayUntil(0xFFFFFFFFu, false);
        // The data ends (4039) or the cut fell inside the head's index offset window.
        if (n < file.size()) {
            EXPECT_FALSE(p.playing) << n;
        }
    }
}

} // namespace
