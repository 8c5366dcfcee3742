// The video recorders' shared arithmetic and the stand-in's growing file: the mix, pacing on the
// speed, the cursor rule, the upload of a growing file in chunks, the WMV formats as bytes and
// a conversion's free name and mode. Runs natively under the sanitizers and under Wine.
#include "record/mp4wire/GrowingMp4.h"
#include "record/mp4wire/VideoRecording.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vr = wire::videorec;
namespace gm = wire::growingmp4;

namespace {

// One block holding the same sample throughout, low byte first. The cast to unsigned comes before
// the shift, so -3 becomes 0xFFFD and is stored as FD FF.
std::vector<uint8_t> Block(int16_t sample) {
    std::vector<uint8_t> b(vr::kAudioBlockBytes);
    for (size_t i = 0; i < vr::kAudioBlockSamples; ++i) {
        b[2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(sample));
        b[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8);
    }
    return b;
}

// The inverse of Block: both bytes are widened to int and joined, and the last cast brings the
// sign back. FD FF gives 65533, which is -3 as int16_t.
int16_t SampleAt(const std::array<uint8_t, vr::kAudioBlockBytes> &mix, size_t i) {
    return static_cast<int16_t>(mix[2 * i] | mix[2 * i + 1] << 8);
}

// The sum has to be wider than a sample: 30000 + 30000 - 3 is 59997, and a third of it is 19999.
// Two full-scale samples add up to 65534 before the halving gives 32767. A shift in place of the
// division would turn -3 / 2 into -2, not the -1 wanted here.
TEST(VideoRecordingMix, SumsDividedByCountTowardZero) {
    struct Case {
        const char *name;
        std::vector<int16_t> samples;
        int16_t want;
    } cases[] = {
        {"three channels", {30000, 30000, -3}, 19999},
        {"one block is itself", {-32768}, -32768},
        {"none is silence", {}, 0},
        {"negative truncates toward zero", {-3, 0}, -1},
        {"full scale never wraps", {32767, 32767}, 32767},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // heads holds bare pointers into blocks, so blocks has to outlive the mix. An empty case
        // passes no pointers at all and must not divide by zero.
        std::vector<std::vector<uint8_t>> blocks;
        std::vector<const uint8_t *> heads;
        for (int16_t s : c.samples)
            blocks.push_back(Block(s));
        for (const auto &b : blocks)
            heads.push_back(b.data());
        const auto mix = vr::MixAudioBlocks(heads);
        // First and last sample are both checked, so a mix that stops before the end of the block
        // fails.
        EXPECT_EQ(SampleAt(mix, 0), c.want);
        EXPECT_EQ(SampleAt(mix, vr::kAudioBlockSamples - 1), c.want);
    }
}

// The channel index must be below 500 and the size exactly 1280 bytes. 499 is the last index
// taken, and a block one byte short is refused, not padded.
TEST(VideoRecordingMix, OnlyWholeBlocksOfTheRoomsChannelsAreTaken) {
    EXPECT_TRUE(vr::AcceptAudioBlock(0, 1280));
    EXPECT_TRUE(vr::AcceptAudioBlock(21, 1280));
    EXPECT_TRUE(vr::AcceptAudioBlock(499, 1280));
    EXPECT_FALSE(vr::AcceptAudioBlock(500, 1280));
    EXPECT_FALSE(vr::AcceptAudioBlock(0xFFFF, 1280));
    EXPECT_FALSE(vr::AcceptAudioBlock(3, 1279));
    EXPECT_FALSE(vr::AcceptAudioBlock(3, 0));
}

// Speed is a power of two that divides the period. Quality 3 runs at 15 frames a second: 1000 / 15
// is 66 ms, halved to 33 at speed 1 and quartered to 16 at speed 2. Audio goes 40, 20, 10 whatever
// the quality, and the MP4 and WMV rows must agree on the frame rate.
TEST(VideoRecordingPacing, PeriodsFollowQualityAndSpeed) {
    struct Case {
        int quality, speed;
        uint32_t video, audio;
    } cases[] = {
        {3, 0, 66, 40},  {3, 1, 33, 20}, {0, 0, 1000, 40}, {1, 0, 200, 40},
        {0, 1, 500, 20}, {3, 2, 16, 10}, {3, 7, 16, 10}, // an exponent past the player's is held to 2
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "q" << c.quality << " s" << c.speed);
        EXPECT_EQ(vr::VideoPeriodMs(c.speed, vr::Mp4Quality(c.quality).fps), c.video);
        EXPECT_EQ(vr::VideoPeriodMs(c.speed, vr::WmvQuality(c.quality).fps), c.video);
        EXPECT_EQ(vr::AudioPeriodMs(c.speed), c.audio);
    }
    // Stamps are doubled at speed 1, so the file plays at conference time.
    EXPECT_EQ(vr::SampleTime(1500, 0), 15000000u);
    // Times are in units of 100 ns, 10000 to the millisecond: 1500 * 10000 * 2 is 30000000.
    EXPECT_EQ(vr::SampleTime(1500, 1), 30000000u);
    // The largest 32-bit time must be widened to 64 bits before it is multiplied, or the product
    // would wrap.
    EXPECT_EQ(vr::SampleTime(0xFFFFFFFFu, 2), 0xFFFFFFFFull * 4 * 10000);
}

// Qualities outside 0 to 3 are moved to the nearer end, and the row lookup does the same, so 9
// reads row 3 and not memory past the table.
TEST(VideoRecordingQuality, RowsAndClampedQualityAndEvenSizes) {
    EXPECT_EQ(vr::ClampQuality(15), 3);
    EXPECT_EQ(vr::ClampQuality(-1), 0);
    EXPECT_EQ(vr::Mp4Quality(9).totalKbps, 1200u);
    EXPECT_EQ(vr::Mp4Quality(0).outputWidth, 640);
    EXPECT_EQ(vr::WmvQuality(0).totalKbps, 192u);
    // The video rate is the total less 16000 bits a second: 192 kbps leaves 176000, and 784000
    // comes from 800 kbps.
    EXPECT_EQ(vr::WmvVideoBitRate(vr::WmvQuality(0)), 176000u);
    EXPECT_EQ(vr::WmvVideoBitRate(vr::WmvQuality(3)), 784000u);
    EXPECT_EQ(vr::EvenDown(801), 800);
    EXPECT_EQ(vr::EvenDown(800), 800);
    EXPECT_EQ(vr::EvenDown(1), 0);
    // Rounding goes toward zero. Clearing the lowest bit would give -4 here.
    EXPECT_EQ(vr::EvenDown(-3), -2);
}

// The range is half open on both axes: 799 and 599 are the last places inside 800 by 600, and the
// width or height itself is already outside.
TEST(VideoRecordingCursor, DrawnOnlyWithItsCornerInsideTheArea) {
    EXPECT_TRUE(vr::CursorDrawn(0, 0, 800, 600));
    EXPECT_TRUE(vr::CursorDrawn(799, 599, 800, 600));
    EXPECT_FALSE(vr::CursorDrawn(-1, 10, 800, 600)) << "left of the area, even if partly visible";
    EXPECT_FALSE(vr::CursorDrawn(10, -1, 800, 600)) << "above the area";
    EXPECT_FALSE(vr::CursorDrawn(800, 10, 800, 600));
    EXPECT_FALSE(vr::CursorDrawn(10, 600, 800, 600));
}

// A growing file read by the upload cursor: each chunk in order, none repeated or missed.
struct GrowingFile {
    std::vector<uint8_t> bytes;
    size_t position = 0;
    size_t Read(uint8_t *out, size_t wanted) {
        // A read near the end comes back short, and one at the end returns 0. The position moves
        // on by what was really copied, so bytes added later are read next.
        const size_t n = std::min(wanted, bytes.size() - position);
        std::copy_n(bytes.begin() + static_cast<long>(position), n, out);
        position += n;
        return n;
    }
};

// 2745 is two chunks of 1372 bytes and one byte more, so the test covers full chunks and a short
// last one.
TEST(VideoRecordingUpload, ChunksFollowTheFileInOrder) {
    GrowingFile file;
    for (size_t i = 0; i < 2745; ++i)
        file.bytes.push_back(static_cast<uint8_t>(i * 7));
    vr::UploadCursor cursor;
    std::vector<size_t> chunks;
    std::vector<uint8_t> received;
    // Both callbacks capture by reference: bytes appended to the file between two steps are seen
    // by the next read, and received gathers the output of all steps.
    auto read = [&](uint8_t *out, size_t n) { return file.Read(out, n); };
    auto send = [&](const uint8_t *d, size_t n) {
        chunks.push_back(n);
        received.insert(received.end(), d, d + n);
    };
    EXPECT_EQ(cursor.Step(2745, read, send), 2745u);
    EXPECT_EQ(chunks, (std::vector<size_t>{1372, 1372, 1}));
    EXPECT_EQ(received, file.bytes);
    // Same length again: nothing to do.
    EXPECT_EQ(cursor.Step(2745, read, send), 0u);
    // The file grows: only the new bytes go, after the old ones.
    for (size_t i = 0; i < 10; ++i)
        file.bytes.push_back(0xEE);
    // The cursor remembers how far it has come between calls: 2755 less the 2745 already sent
    // leaves 10.
    EXPECT_EQ(cursor.Step(2755, read, send), 10u);
    EXPECT_EQ(chunks.back(), 10u);
    EXPECT_EQ(received, file.bytes);
}

// A step counts what was read, not what the length promised. If the empty read moved the cursor to
// 3000, the next step would send one byte at most and the rest would be lost.
TEST(VideoRecordingUpload, AReadOfNothingEndsTheStepAndTheNextTakesUp) {
    GrowingFile file;
    file.bytes.assign(3000, 1);
    vr::UploadCursor cursor;
    size_t total = 0;
    auto send = [&](const uint8_t *, size_t n) { total += n; };
    // The length says 3000 but nothing can be read yet.
    EXPECT_EQ(cursor.Step(
                  3000, [](uint8_t *, size_t) { return size_t{0}; }, send),
              0u);
    // The length now claims one byte more than the file holds. The step sends 1372, 1372 and 256
    // bytes and returns 3000.
    EXPECT_EQ(cursor.Step(
                  3001, [&](uint8_t *o, size_t n) { return file.Read(o, n); }, send),
              3000u);
    EXPECT_EQ(total, 3000u);
}

// The formats are compared byte by byte, so a field of the wrong width, a changed order or padding
// shows up at once.
TEST(VideoRecordingWmv, FormatsAsBytes) {
    const auto wma = vr::WmaStreamFormat();
    const std::vector<uint8_t> wantWma = {0x61, 0x01, 1,  0, 0x80, 0x3E, 0, 0, 0xD0, 0x07, 0, 0, 0x80, 0x02,
                                          16,   0,    10, 0, 0x00, 0x22, 0, 0, 0x2E, 0,    0, 0, 0,    0};
    EXPECT_EQ(std::vector<uint8_t>(wma.begin(), wma.end()), wantWma);
    const auto pcm = vr::PcmInputFormat();
    const std::vector<uint8_t> wantPcm = {1, 0, 1, 0, 0x80, 0x3E, 0, 0, 0x00, 0x7D, 0, 0, 2, 0, 16, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(pcm.begin(), pcm.end()), wantPcm);
    EXPECT_EQ(vr::InputSubtype(16), vr::RgbSubtype::Rgb565);
    EXPECT_EQ(vr::InputSubtype(32), vr::RgbSubtype::Rgb32);
    EXPECT_EQ(vr::InputSubtype(15), vr::RgbSubtype::None);
    // A second is 10000000 units of 100 ns; divided by 15 it is 666666.67, and the fraction is
    // dropped.
    EXPECT_EQ(vr::FrameTime100ns(15), 666666u);
}

TEST(VideoRecordingNames, FreeNameAndModeOfTheExtension) {
    EXPECT_EQ(vr::DateBaseName(2026, 3, 7), u"20260307");
    std::set<std::u16string> folder = {u"20260307.wmv", u"20260307_1.wmv"};
    // The lookup reads folder by reference, so the MP4 inserted further down counts in the next
    // call.
    auto exists = [&](const std::u16string &n) { return folder.count(n) != 0; };
    EXPECT_EQ(vr::FreeBaseName(u"20260307", exists), u"20260307_2");
    // An MP4 of the name takes it too: the user may pick either type.
    folder.insert(u"20260307_2.mp4");
    EXPECT_EQ(vr::FreeBaseName(u"20260307", exists), u"20260307_3");
    // A name nobody has taken comes back without a suffix; numbering starts at _1 on the first
    // clash.
    EXPECT_EQ(vr::FreeBaseName(u"20270101", exists), u"20270101");

    // Only the last extension of the last path part counts, in any letter case. In C:\a.mp4\x the
    // dot belongs to the folder, and x.mp4.txt ends in txt, so both give mode 0.
    struct Case {
        const char16_t *path;
        int mode;
    } cases[] = {{u"C:\\a\\x.MP4", 2}, {u"x.wmv", 1},     {u"x.WmV", 1}, {u"x.avi", 0},
                 {u"C:\\a.mp4\\x", 0}, {u"x.mp4.txt", 0}, {u"x", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
        EXPECT_EQ(vr::ModeOfExtension(vr::ExtensionOf(c.path)), c.mode);
    }
    // The mode lookup also takes an extension without its dot.
    EXPECT_EQ(vr::ModeOfExtension(u"MP4"), 2);
    EXPECT_EQ(vr::ModeOfExtension(u".avi"), 0);
}

TEST(GrowingMp4, EveryPrefixReadsAsWholeBoxesOnly) {
    std::vector<uint8_t> file = gm::Head(0x11223344, 800, 600);
    const std::vector<uint8_t> bits(64, 9);
    const auto v = gm::VideoBox(800, 600, 32, bits.data(), bits.size());
    // The temporary block lives until the end of this statement, which is long enough for AudioBox
    // to read it through the bare pointer.
    const auto a = gm::AudioBox(Block(5).data(), vr::kAudioBlockBytes);
    file.insert(file.end(), v.begin(), v.end());
    file.insert(file.end(), a.begin(), a.end());
    const auto all = gm::Read(file.data(), file.size());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->id, 0x11223344u);
    // The id lies at byte 36 of the head, low byte first. The top byte is made unsigned before the
    // shift by 24, since in an int it could reach the sign bit.
    EXPECT_EQ(file[36] | file[37] << 8 | file[38] << 16 | static_cast<uint32_t>(file[39]) << 24, 0x11223344u);
    EXPECT_EQ(all->videoFrames, 1u);
    EXPECT_EQ(all->audioBlocks, 1u);
    EXPECT_EQ(all->wholeBytes, file.size());
    // Each cut stands for a moment while the file is still growing. Below the head size there is
    // nothing to read yet; from there on a half-written box is left out of wholeBytes and is not
    // an error.
    for (size_t n = 0; n < file.size(); ++n) {
        const auto part = gm::Read(file.data(), n);
        if (n < gm::kHeadBytes) {
            EXPECT_FALSE(part) << n;
            continue;
        }
        ASSERT_TRUE(part) << n;
        EXPECT_LE(part->wholeBytes, n);
    }
    // A box that claims less than its own header is refused.
    file[gm::kHeadBytes + 3] = 4;
    file[gm::kHeadBytes] = file[gm::kHeadBytes + 1] = file[gm::kHeadBytes + 2] = 0;
    EXPECT_FALSE(gm::Read(file.data(), file.size()));
}

} // namespace
