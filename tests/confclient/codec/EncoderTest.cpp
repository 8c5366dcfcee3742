// The codec framework against the stand-in codec libraries loaded by full path: the factory
// table, the object pointer's load rules, the encoder's sizes, errors, key frames, reconfiguration
// and its refusal of an output that does not fit its buffer.
#include "StandinCodecs.h"
#include "TestSupport.h"

#include "library/BLCodecAbstract.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using standincodec::PacketHeader;
using standincodec::ReadHeader;

std::wstring Library(const wchar_t *name) {
    return testsupport::BinFolder() + L"\\" + name;
}
const std::wstring kLib04 = Library(L"BLLibrary04U.dll");
const std::wstring kLib01 = Library(L"BLLibrary01U.dll");

// A counter export of a loaded stand-in library.
LONG Counter(const std::wstring &library, const char *name) {
    const HMODULE module = ::GetModuleHandleW(library.c_str());
    using Count = LONG(__cdecl *)();
    const auto count =
        module ? reinterpret_cast<Count>(reinterpret_cast<void *>(::GetProcAddress(module, name))) : nullptr;
    return count ? count() : -1;
}
LONG Live(const std::wstring &library) {
    return Counter(library, "StandinLiveObjects");
}
LONG Created(const std::wstring &library) {
    return Counter(library, "StandinCreatedObjects");
}

// One I420 picture with a pattern, and the caller's zero-filled output of the same size.
struct Frame {
    Frame(int32_t w, int32_t h)
        : width(w), height(h), bytes(static_cast<size_t>(w) * h * 3 / 2), out(bytes.size()) {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7);
    }
    BOOL EncodeWith(CBLEncoder &encoder) {
        std::fill(out.begin(), out.end(), 0);
        return encoder.Encode(width, height, L"I420", static_cast<int32_t>(bytes.size()), bytes.data(),
                              out.data());
    }
    int32_t width, height;
    std::vector<uint8_t> bytes, out;
};

// The headers of the last output, read back from the buffer by the sizes the encoder reports.
std::vector<PacketHeader> Packets(const CBLEncoder &encoder, const Frame &frame) {
    std::vector<PacketHeader> headers;
    size_t offset = 0;
    const EncodeOutput &out = encoder.LastOutput();
    for (uint32_t i = 0; i < out.count; ++i) {
        PacketHeader h{};
        EXPECT_LE(offset + out.sizes[i], frame.out.size());
        EXPECT_TRUE(ReadHeader(frame.out.data() + offset, static_cast<int32_t>(out.sizes[i]), h))
            << "packet " << i;
        headers.push_back(h);
        offset += out.sizes[i];
    }
    return headers;
}

std::wstring ErrorText(CBLEncoder &encoder) {
    const wchar_t *text = encoder.GetLastErrorText();
    return text ? text : L"";
}

TEST(Encoder, FactoryTableOpensEncodersAndRefusesEveryOtherIndex) {
    struct Case {
        uint16_t index;
        const std::wstring *library;
        bool opens;
        uint8_t payloadType;
    } cases[] = {
        {0, &kLib04, false, 0}, {1, &kLib01, true, 34}, {2, &kLib04, true, 96},      {3, &kLib01, false, 0},
        {4, &kLib04, false, 0}, {5, &kLib01, true, 34}, {6, &kLib04, true, 96},      {7, &kLib01, false, 0},
        {8, &kLib04, false, 0}, {9, &kLib04, false, 0}, {0xFFFF, &kLib04, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        CBLEncoder encoder;
        Frame frame(64, 48);
        ASSERT_EQ(encoder.Open(c.library->c_str(), c.index, nullptr, 64, 48), c.opens ? TRUE : FALSE);
        if (!c.opens) {
            // No factory of that name, or a decoder that is not an encoder: a Win32-style code.
            EXPECT_EQ(static_cast<uint32_t>(encoder.GetLastErrorCode()) & 0xFFFF0000u, 0x80070000u);
            EXPECT_FALSE(ErrorText(encoder).empty());
            EXPECT_FALSE(frame.EncodeWith(encoder));
            EXPECT_EQ(encoder.GetLastErrorCode(), CBLEncoder_E_NOTINIT);
            continue;
        }
        ASSERT_TRUE(frame.EncodeWith(encoder)) << ErrorText(encoder);
        const auto packets = Packets(encoder, frame);
        ASSERT_FALSE(packets.empty());
        EXPECT_EQ(packets[0].payloadType, c.payloadType);
    }
    EXPECT_EQ(GetCodecExportName(0), nullptr);
    EXPECT_EQ(GetCodecExportName(9), nullptr);
}

TEST(Encoder, ObjectPointerKeepsItsPairAndRefusesAnother) {
    CBLObjectPtr<IBLVideoEncoder> codec;
    ASSERT_TRUE(codec.Load(kLib04.c_str(), L"GetH264RtpEncoder"));
    IBLVideoEncoder *first = codec.Get();
    const LONG made = Created(kLib04);
    // The same pair, or a NULL argument: the object is kept, nothing is loaded again.
    EXPECT_TRUE(codec.Load(kLib04.c_str(), L"GetH264RtpEncoder"));
    EXPECT_TRUE(codec.Load(nullptr, L"GetH263RtpEncoder"));
    EXPECT_EQ(codec.Get(), first);
    EXPECT_EQ(Created(kLib04), made);
    // Another library or another export: refused with 1626 until Release.
    for (const auto &[library, name] :
         {std::pair{kLib01, L"GetH264RtpEncoder"}, std::pair{kLib04, L"GetH264Encoder"}}) {
        ::SetLastError(0);
        EXPECT_FALSE(codec.Load(library.c_str(), name));
        EXPECT_EQ(::GetLastError(), 1626u);
        EXPECT_EQ(codec.Get(), first);
    }
    const LONG live = Live(kLib04);
    codec.Release();
    EXPECT_EQ(Live(kLib04), live - 1);
    EXPECT_STREQ(codec.Library(), L"");
    EXPECT_TRUE(codec.Load(kLib01.c_str(), L"GetH264RtpEncoder"));

    // A missing library leaves the loader's error.
    CBLObjectPtr<IBLVideoEncoder> missing;
    EXPECT_FALSE(missing.Load(Library(L"NoSuchCodec.dll").c_str(), L"GetH264RtpEncoder"));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(Encoder, FlipperIsNoEncoderButTurnsPicturesUpsideDown) {
    const LONG live = Live(kLib01);
    CBLObjectPtr<IBLVideoEncoder> wrong;
    EXPECT_FALSE(wrong.Load(kLib01.c_str(), L"GetFlipper"));
    EXPECT_FALSE(wrong);
    EXPECT_EQ(Live(kLib01), live); // the object of the wrong kind is ended at once

    IIppFlipperPtr flipper;
    ASSERT_TRUE(flipper.Load(kLib01.c_str(), L"GetFlipper"));
    const uint32_t rows[3] = {1, 2, 3};
    uint32_t turned[3] = {};
    const ImageDesc from = {1, 3, L"32RGB32", 0}, to = {1, -3, L"32RGB32", 0};
    ASSERT_TRUE(flipper->Convert(rows, sizeof(rows), from, turned, sizeof(turned), to));
    EXPECT_EQ(turned[0], 3u);
    EXPECT_EQ(turned[2], 1u);
}

TEST(Encoder, SizesReachTheCodecRoundedToSixteenAndZeroKeepsThem) {
    CBLEncoder encoder;
    Frame frame(64, 48);
    ASSERT_TRUE(encoder.Open(kLib04.c_str(), kCodecH264RtpEncoder, L"speed=1;", 250, 100));
    ASSERT_TRUE(frame.EncodeWith(encoder));
    auto packets = Packets(encoder, frame);
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets[0].initWidth, 256);
    EXPECT_EQ(packets[0].initHeight, 112);
    EXPECT_EQ(packets[0].frameRate, 5u);
    EXPECT_EQ(packets[0].bitRate, 64000u);

    ASSERT_TRUE(encoder.Open(kLib04.c_str(), kCodecH264RtpEncoder, L"speed=1;compat;", 0, 33));
    ASSERT_TRUE(frame.EncodeWith(encoder));
    packets = Packets(encoder, frame);
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets[0].initWidth, 256);
    EXPECT_EQ(packets[0].initHeight, 48);
}

TEST(Encoder, CallsBeforeOpenFailAsNotInitialized) {
    CBLEncoder encoder;
    Frame frame(32, 32);
    struct Case {
        const char *name;
        std::function<BOOL()> call;
    } cases[] = {
        {"Encode", [&] { return frame.EncodeWith(encoder); }},
        {"Reconfigure", [&] { return encoder.Reconfigure(0, 0, 0, 0); }},
        {"RequestKeyFrame",
         [&] {
             encoder.RequestKeyFrame();
             return encoder.KeyFrameRequested() ? TRUE : FALSE;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        encoder.RecordError(E_FAIL, L"x", 1, L"earlier");
        EXPECT_FALSE(c.call());
        EXPECT_EQ(encoder.GetLastErrorCode(), CBLEncoder_E_NOTINIT);
        EXPECT_NE(ErrorText(encoder).find(L"The object is not initialized."), std::wstring::npos);
    }
    // An option text too long to keep for a reconfiguration is refused, not cut.
    const std::wstring longOptions = L"speed=1;" + std::wstring(300, L';');
    EXPECT_FALSE(encoder.Open(kLib04.c_str(), kCodecH264RtpEncoder, longOptions.c_str(), 64, 48));
    EXPECT_EQ(encoder.GetLastErrorCode(), E_INVALIDARG);
    // A failed open leaves it closed just the same.
    EXPECT_FALSE(encoder.Open(kLib04.c_str(), kCodecH264RtpEncoder, L"nonsense=1;", 64, 48));
    EXPECT_EQ(encoder.GetLastErrorCode(), static_cast<HRESULT>(0xA0010004)); // the codec's own code
    EXPECT_NE(ErrorText(encoder).find(L"unknown option"), std::wstring::npos);
    EXPECT_FALSE(frame.EncodeWith(encoder));
    EXPECT_EQ(encoder.GetLastErrorCode(), CBLEncoder_E_NOTINIT);
}

TEST(Encoder, FramesComeOutAsSmallPacketsKeyFrameFirst) {
    struct Case {
        const wchar_t *options;
        uint32_t limit;
    } cases[] = {{nullptr, 1350}, {L"packet=200;", 200}, {L"packet=41;", 41}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limit);
        CBLEncoder encoder;
        Frame frame(640, 480);
        ASSERT_TRUE(encoder.Open(kLib04.c_str(), kCodecH264RtpEncoder, c.options, 640, 480));
        for (uint32_t n = 0; n < 3; ++n) {
            const BOOL ok = frame.EncodeWith(encoder);
            if (c.limit == 41) {
                // One byte a packet would need more than the 1024 packets an output holds.
                EXPECT_FALSE(ok);
                break;
            }
            ASSERT_TRUE(ok) << ErrorText(encoder);
            const EncodeOutput &out = encoder.LastOutput();
            uint64_t total = 0;
            for (uint32_t i = 0; i < out.count; ++i) {
                EXPECT_LE(out.sizes[i], c.limit);
                total += out.sizes[i];
            }
            EXPECT_LE(total, frame.bytes.size());
            const auto packets = Packets(encoder, frame);
            ASSERT_EQ(packets.size(), out.count);
            EXPECT_EQ(out.keyFrame != FALSE, n == 0);
            EXPECT_EQ(packets.front().frameNumber, n);
            EXPECT_TRUE(packets.back().marker);
            EXPECT_EQ(packets.back().packetCount, out.count);
        }
    }
}

TEST(Encoder, KeyFrameRequestLastsUntilAKeyFrameComesOut) {
    CBLEncoder encoder;
    Frame frame(64, 48);
    // The codec answers a request only on the third frame that carries it.
    ASSERT_TRUE(encoder.Open(kLib04.c_str(), kCodecH264RtpEncoder, L"keydelay=2;", 64, 48));
    ASSERT_TRUE(frame.EncodeWith(encoder)); // the first frame is a key frame anyway
    ASSERT_TRUE(frame.EncodeWith(encoder));
    EXPECT_FALSE(encoder.LastOutput().keyFrame);
    encoder.RequestKeyFrame();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(frame.EncodeWith(encoder));
        EXPECT_FALSE(encoder.LastOutput().keyFrame);
        EXPECT_TRUE(encoder.KeyFrameRequested()) << "after non-key output " << i;
    }
    ASSERT_TRUE(frame.EncodeWith(encoder));
    EXPECT_TRUE(encoder.LastOutput().keyFrame);
    EXPECT_FALSE(encoder.KeyFrameRequested());
    ASSERT_TRUE(frame.EncodeWith(encoder));
    EXPECT_FALSE(encoder.LastOutput().keyFrame);
}

TEST(Encoder, ReconfigureKeepsZeroValuesAndStartsAFreshCodec) {
    CBLEncoder encoder;
    Frame frame(64, 48);
    ASSERT_TRUE(encoder.Open(kLib01.c_str(), kCodecH263RtpEncoder, L"speed=1;", 64, 48));
    ASSERT_TRUE(encoder.Reconfigure(300, 15, 0, 0));
    ASSERT_TRUE(frame.EncodeWith(encoder));
    ASSERT_TRUE(frame.EncodeWith(encoder));
    const LONG live = Live(kLib01), made = Created(kLib01);

    ASSERT_TRUE(encoder.Reconfigure(0, 0, 0, 0)) << ErrorText(encoder);
    EXPECT_EQ(Live(kLib01), live);        // the old object is gone...
    EXPECT_EQ(Created(kLib01), made + 1); // ...and a new one took its place
    ASSERT_TRUE(frame.EncodeWith(encoder));
    const auto packets = Packets(encoder, frame);
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets[0].frameRate, 15u);
    EXPECT_EQ(packets[0].bitRate, 300000u);
    EXPECT_EQ(packets[0].initWidth, 64);
    EXPECT_EQ(packets[0].frameNumber, 0u); // a fresh stream, key frame first
    EXPECT_TRUE(encoder.LastOutput().keyFrame);
}

TEST(Encoder, OutputBeyondTheRecordOrTheBufferIsRefused) {
    struct Case {
        const wchar_t *options;
        HRESULT code;
    } cases[] = {
        {L"break=count;", CBLEncoder_E_BADOUTPUT},           // 1025 packets
        {L"break=size;", CBLEncoder_E_BADOUTPUT},            // sizes past the capacity
        {L"fail=encode;", static_cast<HRESULT>(0xA0010005)}, // the codec's own failure
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<const void *>(c.options));
        CBLEncoder encoder;
        Frame frame(64, 48);
        ASSERT_TRUE(encoder.Open(kLib04.c_str(), kCodecH264RtpEncoder, c.options, 64, 48));
        EXPECT_FALSE(frame.EncodeWith(encoder));
        EXPECT_EQ(encoder.GetLastErrorCode(), c.code);
        EXPECT_FALSE(ErrorText(encoder).empty());
        // Nothing is left for a caller to walk through the buffer.
        EXPECT_EQ(encoder.LastOutput().count, 0u);
    }
}

TEST(Encoder, BareLibraryNamesComeFromTheProgramFolderOnly) {
    // A copy planted in the current folder under a name the program folder lacks is not loaded,
    // though the search order would find it there.
    testsupport::TempFolder current;
    ASSERT_TRUE(testsupport::CopyFileTo(kLib04, current.File(L"BLPlanted04U.dll")));
    wchar_t before[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(::SetCurrentDirectoryW(current.Path().c_str()));
    CBLEncoder planted, program;
    const BOOL plantedOpened = planted.Open(L"BLPlanted04U.dll", kCodecH264RtpEncoder, nullptr, 64, 48);
    const BOOL programOpened = program.Open(L"BLLibrary04U.dll", kCodecH264RtpEncoder, nullptr, 64, 48);
    const bool plantedLoaded = ::GetModuleHandleW(current.File(L"BLPlanted04U.dll").c_str()) != nullptr;
    ::SetCurrentDirectoryW(before);
    EXPECT_FALSE(plantedOpened);
    EXPECT_EQ(planted.GetLastErrorCode(), static_cast<HRESULT>(0x8007007E)); // module not found
    EXPECT_FALSE(plantedLoaded);
    EXPECT_TRUE(programOpened) << ErrorText(program);
}

TEST(Encoder, Win32ErrorsBecomeHResultsAndTheLastErrorSurvives) {
    struct Case {
        DWORD error;
        HRESULT expected;
    } cases[] = {{ERROR_MOD_NOT_FOUND, static_cast<HRESULT>(0x8007007E)},
                 {0x0001FFFF, static_cast<HRESULT>(0x8007FFFF)},
                 {0, 0},
                 {0x80004005, static_cast<HRESULT>(0x80004005)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        CBLErrorText text;
        ::SetLastError(c.error);
        EXPECT_EQ(text.FromLastError(), c.expected);
        EXPECT_EQ(::GetLastError(), c.error);
        ASSERT_NE(text.text, nullptr);
    }
}

} // namespace

namespace {
// The stand-in's decoders rebuild what its encoders keep: every other pixel of every other row.
TEST(Encoder, StandinDecoderRebuildsTheEncodedPicture) {
    CBLEncoder encoder;
    Frame frame(64, 48);
    ASSERT_TRUE(encoder.Open(kLib04.c_str(), kCodecH264RtpEncoder, L"packet=300;", 64, 48));
    ASSERT_TRUE(frame.EncodeWith(encoder));
    ASSERT_GT(encoder.LastOutput().count, 1u);
    CBLObjectPtr<standincodec::IBLVideoDecoder> decoder;
    ASSERT_TRUE(decoder.Load(kLib04.c_str(), GetCodecExportName(kCodecH264RtpDecoder)));
    ASSERT_TRUE(decoder->Init({5, 64000, kCodecMaxPayload, 64, 48}));
    std::vector<uint8_t> picture(frame.bytes.size());
    ImageDesc desc = {};
    BOOL complete = FALSE;
    size_t offset = 0;
    for (uint32_t i = 0; i < encoder.LastOutput().count; ++i) {
        const uint32_t size = encoder.LastOutput().sizes[i];
        ASSERT_TRUE(decoder->Decode(frame.out.data() + offset, static_cast<int32_t>(size), picture.data(),
                                    static_cast<int32_t>(picture.size()), &desc, &complete));
        EXPECT_EQ(complete != FALSE, i + 1 == encoder.LastOutput().count);
        offset += size;
    }
    EXPECT_EQ(desc.width, 64);
    EXPECT_EQ(desc.height, 48);
    EXPECT_STREQ(desc.format, L"I420");
    for (size_t y = 0; y < 48; ++y)
        for (size_t x = 0; x < 64; ++x)
            ASSERT_EQ(picture[y * 64 + x], frame.bytes[(y & ~size_t{1}) * 64 + (x & ~size_t{1})])
                << x << "," << y;
    const size_t chroma = 64 * 48;                                // the first chroma plane, 32 x 24
    EXPECT_EQ(picture[chroma + 32 + 3], frame.bytes[chroma + 2]); // row 1, x 3 from row 0, x 2
}
} // namespace

// A codec of this test program itself, loaded by the program's own path: its Encode runs a hook
// in the middle of the frame and reports a key frame.
namespace {
std::function<void()> g_duringEncode;

class HookedEncoder final : public IBLVideoEncoder {
public:
    void Destroy() override { delete this; }
    HRESULT GetLastErrorCode() override { return 0; }
    const wchar_t *GetLastErrorText() override { return nullptr; }
    BOOL SetOption(const wchar_t *) override { return TRUE; }
    BOOL Init(CodecInitParams) override { return TRUE; }
    BOOL Encode(const void *, int32_t, ImageDesc desc, void *, int32_t, EncodeOutput *output) override {
        if (g_duringEncode)
            g_duringEncode();
        output->count = 0;
        output->keyFrame = desc.keyFrame ? TRUE : FALSE;
        return TRUE;
    }
};
} // namespace

extern "C" __declspec(dllexport) IBLObject *GetH264RtpEncoder() {
    return new HookedEncoder;
}

namespace {
TEST(Encoder, KeyFrameRequestMadeDuringAnEncodeOutlivesThatFramesKeyFrame) {
    wchar_t program[MAX_PATH] = {};
    ASSERT_NE(::GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
    CBLEncoder encoder;
    ASSERT_TRUE(encoder.Open(program, kCodecH264RtpEncoder, nullptr, 64, 48)) << ErrorText(encoder);
    uint8_t frame[16] = {}, out[16] = {};
    encoder.RequestKeyFrame();
    // Another thread's request lands while the requested key frame is being made.
    g_duringEncode = [&] { encoder.RequestKeyFrame(); };
    ASSERT_TRUE(encoder.Encode(4, 4, L"I420", sizeof(frame), frame, out));
    g_duringEncode = nullptr;
    EXPECT_TRUE(encoder.LastOutput().keyFrame);
    EXPECT_TRUE(encoder.KeyFrameRequested()); // the later request is still owed a key frame
    ASSERT_TRUE(encoder.Encode(4, 4, L"I420", sizeof(frame), frame, out));
    EXPECT_TRUE(encoder.LastOutput().keyFrame);
    EXPECT_FALSE(encoder.KeyFrameRequested());
}
} // namespace
