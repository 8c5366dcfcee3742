// The control panel's bytes: cutting frames from the stream, the UTF-8 conversions, the field
// and raw-value readers, and the answer and list frames.
#include "net/wire/PanelFrames.h"

#include "PanelRequestFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A frame as the panel sends it: big-endian length.
Bytes PanelFrame(char type, const std::string &word, const Bytes &args) {
    return testsupport::PanelRequestFrame(type, word, args);
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The panel's receive buffer fed chunk by chunk, as the receive thread does.
struct Receiver {
    explicit Receiver(size_t capacity = 64) : buffer(capacity, 0) {}
    bool Feed(const Bytes &bytes) {
        // An empty vector may return a null pointer, which memcpy must not be given even for zero
        // bytes; the prefix test starts with such a chunk.
        if (!bytes.empty())
            std::memcpy(buffer.data() + fill, bytes.data(), bytes.size());
        fill += bytes.size();
        // CutPanelFrames takes fill by reference and lowers it to the bytes still waiting, which
        // the next Feed appends to. The result is false when a full buffer was thrown away. Frames
        // are copied because the buffer is reused.
        return wire::CutPanelFrames(buffer.data(), fill, buffer.size(), [&](std::span<const uint8_t> f) {
            frames.emplace_back(f.begin(), f.end());
        });
    }
    Bytes buffer;
    size_t fill = 0;
    std::vector<Bytes> frames;
};

std::u16string Wide(const Bytes &utf8) {
    return wire::PanelUtf8ToWide(std::span<const uint8_t>(utf8));
}

} // namespace

// The runs of bytes that are no frame are shown before the frame behind them, and a refused run
// stops the cut before that frame.
TEST(PanelFrames, SkippedBytesAreShownFirstAndARefusalStopsTheCut) {
    const Bytes login = PanelFrame('Q', "LOGIN", {});
    const std::string request = "POST / HTTP/1.1\r\n\r\n";
    struct Case {
        const char *name;
        Bytes stream;
        bool framedBefore;
        size_t framesCut;
        bool foreign;
    };
    // Before the first frame a single junk byte makes the stream foreign; once a frame has been
    // cut, junk is skipped. A request is refused in either state, in the last row even with no
    // frame behind it.
    const Case cases[] = {
        {"a frame first", Cat({login, Bytes{'x'}, login}), false, 2, false},
        {"a junk byte first", Cat({Bytes{'x'}, login}), false, 0, true},
        {"a request first", Cat({Bytes(request.begin(), request.end()), login}), false, 0, true},
        {"a request between frames", Cat({login, Bytes(request.begin(), request.end()), login}), false, 1, true},
        {"junk after earlier frames", Cat({Bytes{'z', 'z'}, login}), true, 1, false},
        {"a request after earlier frames, no start byte yet", Bytes(request.begin(), request.end()), true, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes buffer = c.stream;
        // The 16 spare bytes keep the buffer from being full, so a false result can come only from
        // the refusal and not from discarding a full buffer.
        buffer.resize(buffer.size() + 16);
        size_t fill = c.stream.size();
        size_t frames = 0;
        bool framed = c.framedBefore, foreign = false;
        const bool kept = wire::CutPanelFrames(
            buffer.data(), fill, buffer.size(),
            [&](std::span<const uint8_t>) {
                // Set while the cut is still running, so a run behind this frame is judged as
                // following one: the 'x' between two LOGINs passes, though it would be refused at
                // the start.
                framed = true;
                ++frames;
            },
            [&](std::span<const uint8_t> skipped) {
                foreign = wire::IsForeignPanelStream(skipped, framed);
                return !foreign;
            });
        EXPECT_EQ(frames, c.framesCut);
        EXPECT_EQ(foreign, c.foreign);
        EXPECT_EQ(kept, !c.foreign);
        if (c.foreign) {
            // A refusal empties the buffer, so a good frame behind the refused run is lost with
            // it.
            EXPECT_EQ(fill, 0u);
        }
    }
}

TEST(PanelFrames, CutsFramesAcrossReceivesAndDropsWhatIsNoFrame) {
    const Bytes login = PanelFrame('Q', "LOGIN", {});
    // The length counts the whole frame: start byte, type, two length bytes, five letters, space
    // and CR make 11, or 0x0B.
    ASSERT_EQ(login, (Bytes{0x40, 'Q', 0x00, 0x0B, 'L', 'O', 'G', 'I', 'N', ' ', 0x0D}));
    const Bytes cam = PanelFrame('C', "CAM", {1});
    // Six bytes are the least a frame can have: start byte, type, two length bytes, space and CR.
    // With a length of 5 only the '@' is dropped, and the three bytes behind it become garbage in
    // front of the next start byte.
    struct Case {
        const char *name;
        std::vector<Bytes> receives;
        std::vector<Bytes> frames;
        size_t left; // bytes still buffered
    } cases[] = {
        {"whole", {login}, {login}, 0},
        {"split over two receives",
         {Bytes(login.begin(), login.begin() + 7), Bytes(login.begin() + 7, login.end())},
         {login},
         0},
        {"length field split",
         {Bytes(login.begin(), login.begin() + 3), Bytes(login.begin() + 3, login.end())},
         {login},
         0},
        {"two in one receive, in order", {Cat({login, cam})}, {login, cam}, 0},
        {"garbage before the start byte goes with the frame", {Cat({Bytes{1, 2, 'x'}, cam})}, {cam}, 0},
        {"a length below 6 drops its start byte", {Cat({Bytes{'@', 'Q', 0, 5}, cam})}, {cam}, 0},
        {"a partial frame behind a whole one waits",
         {Cat({cam, Bytes(login.begin(), login.begin() + 5)})},
         {cam},
         5},
        {"garbage without a start byte waits", {Bytes{1, 2, 3}}, {}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Receiver r;
        for (const Bytes &b : c.receives)
            EXPECT_TRUE(r.Feed(b));
        EXPECT_EQ(r.frames, c.frames);
        EXPECT_EQ(r.fill, c.left);
    }
}

TEST(PanelFrames, AFullBufferWithoutAFrameIsDiscardedAndTheNextFrameStillCuts) {
    Receiver r(32);
    // A start byte whose length (0x4000) can never arrive in this buffer, then filler.
    Bytes junk = {'@', 'C', 0x40, 0x00};
    // Filled to exactly its capacity, the buffer has no room for another receive, and the 'z's
    // offer no second start byte to resume at.
    junk.resize(32, 'z');
    EXPECT_FALSE(r.Feed(junk));
    EXPECT_EQ(r.fill, 0u);
    EXPECT_TRUE(r.frames.empty());
    const Bytes cam = PanelFrame('C', "CAM", {0});
    EXPECT_TRUE(r.Feed(cam));
    EXPECT_EQ(r.frames, std::vector<Bytes>{cam});
}

TEST(PanelFrames, EveryPrefixOfAFrameWaitsWithoutAFrame) {
    // The frame's 17 bytes are well inside the 64-byte buffer, so no prefix can run into the
    // discard of a full one.
    const Bytes frame = PanelFrame('C', "CONNECT", {'1', 0, '9', 0});
    for (size_t n = 0; n < frame.size(); ++n) {
        SCOPED_TRACE(n);
        Receiver r;
        EXPECT_TRUE(r.Feed(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(n))));
        EXPECT_TRUE(r.frames.empty());
        EXPECT_EQ(r.fill, n);
    }
}

TEST(PanelFrames, Utf8ToWideDecodesAsThePanelTextIsRead) {
    struct Case {
        const char *name;
        Bytes utf8;
        std::u16string wide;
    } cases[] = {
        {"ascii", {'a', 'b'}, u"ab"},
        {"two and three bytes", {0xC3, 0xA9, 0xE4, 0xB8, 0xAD}, u"\u00E9\u4E2D"},
        {"beyond the first plane is a space", {'x', 0xF0, 0x9F, 0x98, 0x80, 'y'}, u"x y"},
        {"a lone continuation byte is skipped", {'a', 0x80, 'b'}, u"ab"},
        {"0xFE and 0xFF are skipped", {0xFE, 'a', 0xFF}, u"a"},
        {"a sequence cut short ends the text", {'a', 0xE4, 0xB8, 'b', 'c'}, u"a"},
        {"a sequence cut by the end ends the text", {'a', 0xC3}, u"a"},
        {"a surrogate half stays alone", {0xED, 0xA0, 0x80}, u"\xD800"},
    };
    // C3 A9 gives (0x3 << 6) | 0x29 = 0xE9. A stray byte costs only itself, but a lead byte
    // without its continuation bytes ends the conversion, so in the cut-short row the readable 'b'
    // and 'c' are lost too.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Wide(c.utf8), c.wide);
    }
    // A NUL is written and counted and ends the conversion; the destination's size is a bound.
    const Bytes withNul = {'a', 0, 'b'};
    // The 'x' filler shows which units the conversion touched: 'a' and the NUL are written, the
    // 'b' behind the NUL is not.
    char16_t out[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(wire::PanelUtf8ToWide(withNul.data(), withNul.size(), out, 4), 2u);
    EXPECT_EQ(out[1], u'\0');
    EXPECT_EQ(out[2], u'x');
    const Bytes long3 = {'a', 'b', 'c'};
    // With room for two of three characters the count is 2 and no terminator is added, so the
    // text's end is known only from the count.
    EXPECT_EQ(wire::PanelUtf8ToWide(long3.data(), long3.size(), out, 2), 2u);
    EXPECT_EQ(out[2], u'x');
}

TEST(PanelFrames, WideToUtf8EncodesEachSurrogateHalfAndStopsAtTheNulOrTheDestination) {
    const std::u16string text = u"A\u00E9\u4E2D\xD83D\xDE00";
    uint8_t out[16] = {};
    // The extra unit hands over the terminator, so the NUL is encoded and counted: 1 + 2 + 3 + 3 +
    // 3 + 1 = 13 bytes. Each surrogate half becomes three bytes of its own, 0xD83D giving ED A0
    // BD, where standard UTF-8 uses four for the pair.
    const size_t n = wire::PanelWideToUtf8(text.c_str(), text.size() + 1, out, sizeof out);
    const Bytes want = {'A', 0xC3, 0xA9, 0xE4, 0xB8, 0xAD, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80, 0};
    EXPECT_EQ(Bytes(out, out + n), want);
    // Only whole characters fit: four bytes hold "A" and the two-byte character, not the next.
    EXPECT_EQ(wire::PanelWideToUtf8(text.c_str(), text.size(), out, 4), 3u);
    // Round trip of the first plane's characters.
    EXPECT_EQ(Wide(Bytes(out, out + wire::PanelWideToUtf8(u"\u4E2Dx", 2, out, sizeof out))), u"\u4E2Dx");
}

TEST(PanelFrames, FieldsAndRawValuesStayInsideTheFrame) {
    struct Case {
        const char *name;
        Bytes args; // behind the ' ', CR included
        std::vector<std::u16string> fields;
    } cases[] = {
        {"none", {'\r'}, {}},
        {"two fields", {'i', 'd', 0, 'p', 'w', 0, '\r'}, {u"id", u"pw"}},
        {"empty runs give no field", {0, 0, 'a', 0, 0, 'b', 0, '\r'}, {u"a", u"b"}},
        {"non-ASCII, field by field",
         {0xC3, 0xA9, 0, 0xF0, 0x9F, 0x98, 0x80, 'z', 0, '\r'},
         {u"\u00E9", u" z"}},
        {"an open last field runs to the end, CR included", {'a', 0, 'b', '\r'}, {u"a", u"b\r"}},
    };
    // A CR left alone behind the last NUL gives no field; without that NUL it becomes part of the
    // open field's text.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wire::SplitPanelArguments(c.args), c.fields);
    }
    // Raw values are big-endian, 01 02 giving 0x0102. The number passed is the byte offset, and
    // true demands a CR directly behind the value.
    const Bytes word = {0x01, 0x02, '\r'};
    EXPECT_EQ(wire::PanelRawWord(word, 0, true), 0x0102);
    EXPECT_EQ(wire::PanelRawByte(Bytes{7, '\r'}, 0, true), 7);
    EXPECT_FALSE(wire::PanelRawWord(Bytes{0x01, 0x02}, 0, true)) << "no CR behind the value";
    EXPECT_FALSE(wire::PanelRawWord(Bytes{0x01, 0x02, 'x'}, 0, true)) << "not a CR behind the value";
    EXPECT_FALSE(wire::PanelRawByte(Bytes{'\r'}, 0, true)) << "the CR read as the value has no CR behind";
    EXPECT_FALSE(wire::PanelRawWord(Bytes{0x01}, 0, false)) << "half a value";
    EXPECT_EQ(wire::PanelRawWord(Bytes{0, 5, 0, 9}, 2, false), 9) << "CALL's second value, no CR";
}

TEST(PanelFrames, ReadsTheWordAndDropsFramesWithoutOne) {
    const Bytes join = PanelFrame('C', "JOIN", {0x00, 0x07});
    const auto c = wire::ReadPanelCommand(join);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->type, 'C');
    EXPECT_EQ(c->word, "JOIN");
    // The arguments keep the closing CR, which the check for a CR behind a raw value needs.
    EXPECT_EQ(Bytes(c->args.begin(), c->args.end()), (Bytes{0, 7, '\r'}));
    EXPECT_FALSE(wire::ReadPanelCommand(Bytes{'@', 'C', 0, 7, 'J', 'O', '\r'})) << "no ' '";
    EXPECT_FALSE(wire::ReadPanelCommand(Bytes{'#', 'C', 0, 6, ' ', '\r'})) << "no start byte";
}

TEST(PanelFrames, AnswersCarryTheirLengthLittleEndian) {
    // Answers count the whole frame as requests do, but store the low byte first: 4 + 5 + 1 + 1 +
    // 1 = 12 is 0C 00. The value 1612 below is 0x064C, stored as 4C 06.
    EXPECT_EQ(wire::PanelAckByte("LOGIN", 1),
              (Bytes{0x40, 'A', 0x0C, 0x00, 'L', 'O', 'G', 'I', 'N', ' ', 1, 0x0D}));
    EXPECT_EQ(wire::PanelNak("CAM-S", 1612),
              (Bytes{0x40, 'N', 0x0D, 0x00, 'C', 'A', 'M', '-', 'S', ' ', 0x4C, 0x06, 0x0D}));
    EXPECT_EQ(wire::PanelAckWord("VIEW", 12),
              (Bytes{0x40, 'A', 0x0C, 0x00, 'V', 'I', 'E', 'W', ' ', 12, 0, 0x0D}));
    // The frame would take 65,530 + 7 = 65,537 bytes; an empty result comes back instead of a
    // wrapped length.
    EXPECT_TRUE(wire::BuildPanelFrame('A', "X", Bytes(65530, 0)).empty()) << "beyond the u16 length";
}

TEST(PanelFrames, ConferenceListFramesHoldAtMost500Entries) {
    std::vector<wire::PanelListEntry> one = {{1, u"A"}};
    const auto single = wire::BuildPanelConfFrames(one);
    ASSERT_EQ(single.size(), 1u);
    // Takes off the nine bytes up to the space behind CONF, and the CR. What remains is one entry:
    // a little-endian u16, the text and two zero bytes.
    EXPECT_EQ(Bytes(single[0].begin() + 9, single[0].end() - 1), (Bytes{0x01, 0x00, 0x41, 0x00, 0x00}));

    EXPECT_EQ(wire::BuildPanelConfFrames({}).size(), 1u) << "an empty list is one frame of none";
    EXPECT_EQ(wire::BuildPanelConfFrames({}).front().size(), 10u);

    // One entry more than a frame holds. The second frame carries only number 500, which is 0x01F4
    // and so F4 01.
    std::vector<wire::PanelListEntry> many(501);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = {static_cast<uint16_t>(i), u"r" + std::u16string(i < 10 ? 1 : 2, u'x')};
    const auto two = wire::BuildPanelConfFrames(many);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1], wire::BuildPanelFrame('A', "CONF", Bytes{0xF4, 0x01, 'r', 'x', 'x', 0, 0}));

    // 500 titles of 127 bytes (a longer title is cut at a character boundary) fill 65,510 bytes.
    std::vector<wire::PanelListEntry> full(500, {7, std::u16string(127, u'a') + u"\u00E9"});
    full[0].text = std::u16string(127, u'b') + u"cut";
    // Each entry takes 2 + 127 + 2 = 131 bytes, so 500 of them and 10 bytes of frame give 65,510.
    // A 501st would make 65,641, beyond the u16 length.
    const auto big = wire::BuildPanelConfFrames(full);
    ASSERT_EQ(big.size(), 1u);
    EXPECT_EQ(big[0].size(), 65510u);
    EXPECT_EQ(big[0][2] | big[0][3] << 8, 65510);
    // A title whose last character would pass 127 bytes loses that whole character.
    Bytes cut;
    // The three-byte character would end at byte 129, so the text stops at 126 rather than keep
    // one byte of it.
    wire::AppendPanelListEntry(cut, {1, std::u16string(126, u'a') + u"\u4E2D"}, 127);
    EXPECT_EQ(cut.size(), 2u + 126u + 2u);
}

TEST(PanelFrames, TheUserFrameStaysWithin17408Bytes) {
    // All 600 entries would need 21,000 bytes. Of the 17,398 left for entries, 497 x 35 = 17,395
    // are used, which makes a frame of 17,405 bytes; the other 103 users are left out.
    std::vector<wire::PanelListEntry> users(600, {3, std::u16string(40, u'n')});
    const Bytes frame = wire::BuildPanelUserFrame(users);
    EXPECT_LE(frame.size(), 17408u);
    // Names are cut to 31 bytes: 35-byte entries; as many as fit behind the 10 bytes of frame.
    EXPECT_EQ(frame.size(), 10u + (17408u - 10u) / 35u * 35u);
    EXPECT_EQ(frame[2] | frame[3] << 8, static_cast<int>(frame.size()));
}
