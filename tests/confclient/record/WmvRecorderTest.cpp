// The WMV recorder on fake Windows Media objects that record what they are given: the profile
// of each quality (bit rates, vault values, key spacing, the WMA format), the inputs (RGB565 at
// 16 bits per pixel), the time stamps at speed 1, and a failing sample that stops the recorder
// once and reports one 4033.
#include <initguid.h>

#include "record/ScreenRecorder.h"
#include "shell/WindowMessages.h"

#include "RecordEventCounter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Turns a signature into an override that answers E_NOTIMPL, so that the fakes implement every
// pure method and can be created. Commas in the signature are inside its own parentheses, so it
// still counts as one macro argument. A recorder that starts to call one of these gets a failure,
// and the method then needs a real body.
#define STUB(signature)                                                                                      \
    HRESULT STDMETHODCALLTYPE signature override {                                                           \
        return E_NOTIMPL;                                                                                    \
    }

// What the fakes saw, for one recorder.
struct Seen {
    // The stamp test reads the samples under this lock while the recorder is still writing them.
    std::mutex lock;
    std::vector<std::wstring> streams;                 // stream names added to the profile
    std::map<std::wstring, DWORD> bitRates;            // by stream name
    // Streams are filed under the name the recorder gives them, inputs as "input 0" and "input 1",
    // so one map holds both without a clash.
    std::map<std::wstring, std::vector<BYTE>> formats; // stream or input name -> format bytes
    std::map<std::wstring, GUID> subtypes;             // stream or input name -> subtype
    std::map<std::wstring, DWORD> vault;               // property name -> value
    LONGLONG keySpacing = 0;
    DWORD videoQuality = 0;
    std::vector<std::pair<DWORD, QWORD>> samples; // input, time
    int endWritings = 0;
    // Set it before Start to make the very first sample fail.
    bool failSamples = false;
};
// The recorder creates the fakes itself through the entry points, so a test cannot hand them its
// Seen; they find it here. It must point to a live object for as long as a recorder may call them.
Seen *g_seen = nullptr;

// The reference count shared by the fakes. It is not virtual and has no virtual destructor, so the
// derived class passes itself as Self and the delete is done on the full type.
template <typename Self> class Unknown {
public:
    ULONG AddRefImpl() { return ++refs; }
    ULONG ReleaseImpl(Self *self) {
        // The new count is kept in a local because refs is gone once the object has deleted
        // itself.
        const ULONG n = --refs;
        if (n == 0)
            delete self;
        return n;
    }
    // Starts at one: the reference that new creates belongs to whoever receives the pointer, so
    // the factories below do not call AddRef.
    std::atomic<ULONG> refs{1};
};

// Writes the three IUnknown methods once per fake, and one pair of AddRef and Release serves all
// its bases. The remaining arguments are statements that set *out for the ids the class knows.
// With no match *out stays null and the answer is E_NOINTERFACE; otherwise the caller receives a
// counted reference.
#define UNKNOWN(Self, ...)                                                                                   \
    ULONG STDMETHODCALLTYPE AddRef() override {                                                              \
        return AddRefImpl();                                                                                 \
    }                                                                                                        \
    ULONG STDMETHODCALLTYPE Release() override {                                                             \
        return ReleaseImpl(this);                                                                            \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override {                              \
        *out = nullptr;                                                                                      \
        __VA_ARGS__                                                                                          \
        if (!*out)                                                                                           \
            return E_NOINTERFACE;                                                                            \
        AddRef();                                                                                            \
        return S_OK;                                                                                         \
    }

class Sample final : public INSSBuffer, Unknown<Sample> {
public:
    // The buffer has its full size from the start, but the used length stays 0 until SetLength.
    explicit Sample(DWORD size) : bytes(size) {}
    UNKNOWN(Sample, if (iid == IID_IUnknown || iid == IID_INSSBuffer) *out = static_cast<INSSBuffer *>(this);)
    HRESULT STDMETHODCALLTYPE GetLength(DWORD *n) override { return *n = length, S_OK; }
    HRESULT STDMETHODCALLTYPE SetLength(DWORD n) override { return length = n, S_OK; }
    HRESULT STDMETHODCALLTYPE GetMaxLength(DWORD *n) override {
        return *n = static_cast<DWORD>(bytes.size()), S_OK;
    }
    // The vector is not resized after construction, so this pointer holds until the last Release.
    HRESULT STDMETHODCALLTYPE GetBuffer(BYTE **p) override { return *p = bytes.data(), S_OK; }
    HRESULT STDMETHODCALLTYPE GetBufferAndLength(BYTE **p, DWORD *n) override {
        *p = bytes.data();
        *n = length;
        return S_OK;
    }
    std::vector<BYTE> bytes;
    DWORD length = 0;
};

// Copies the format bytes, because the block belongs to the caller and may be gone after the call.
// A second format for the same name replaces the first. It takes the lock itself, so a caller must
// not already hold it.
void Keep(const std::wstring &name, WM_MEDIA_TYPE *type) {
    std::lock_guard<std::mutex> g(g_seen->lock);
    g_seen->formats[name].assign(type->pbFormat, type->pbFormat + type->cbFormat);
    g_seen->subtypes[name] = type->subtype;
}

// An input the recorder declares its raw format on. The format is stored as soon as SetMediaType
// is called, and a second object for the same input number writes to the same entry.
class Input final : public IWMInputMediaProps, Unknown<Input> {
public:
    explicit Input(std::wstring name) : name(std::move(name)) {}
    UNKNOWN(Input, if (iid == IID_IUnknown || iid == IID_IWMMediaProps ||
                       iid == IID_IWMInputMediaProps) *out = static_cast<IWMInputMediaProps *>(this);)
    STUB(GetType(GUID *))
    STUB(GetMediaType(WM_MEDIA_TYPE *, DWORD *))
    HRESULT STDMETHODCALLTYPE SetMediaType(WM_MEDIA_TYPE *type) override { return Keep(name, type), S_OK; }
    STUB(GetConnectionName(WCHAR *, WORD *))
    STUB(GetGroupName(WCHAR *, WORD *))
    std::wstring name;
};

// One object answers as stream configuration, video properties and property vault, which the
// recorder reaches through QueryInterface. Each id needs its own cast, since the bases lie at
// different addresses, and IUnknown is given from one fixed base so that identity comparisons
// hold.
class Stream final : public IWMStreamConfig,
                     public IWMVideoMediaPropsDecl,
                     public IWMPropertyVault,
                     Unknown<Stream> {
public:
    UNKNOWN(Stream, if (iid == IID_IUnknown ||
                        iid == IID_IWMStreamConfig) *out = static_cast<IWMStreamConfig *>(this);
            else if (iid == IID_IWMMediaProps ||
                     iid == kIID_IWMVideoMediaProps) *out = static_cast<IWMVideoMediaPropsDecl *>(this);
            else if (iid == IID_IWMPropertyVault) *out = static_cast<IWMPropertyVault *>(this);)
    STUB(GetStreamType(GUID *))
    STUB(GetStreamNumber(WORD *))
    STUB(SetStreamNumber(WORD))
    STUB(GetStreamName(WCHAR *, WORD *))
    HRESULT STDMETHODCALLTYPE SetStreamName(LPCWSTR_WMSDK_TYPE_SAFE n) override { return name = n, S_OK; }
    STUB(GetConnectionName(WCHAR *, WORD *))
    HRESULT STDMETHODCALLTYPE SetConnectionName(LPCWSTR_WMSDK_TYPE_SAFE) override { return S_OK; }
    STUB(GetBitrate(DWORD *))
    HRESULT STDMETHODCALLTYPE SetBitrate(DWORD rate) override {
        std::lock_guard<std::mutex> g(g_seen->lock);
        // Filed under the name at the time of the call, so the stream must be named before its bit
        // rate or format is set; otherwise the value lands under an empty name and the profile
        // test does not find it.
        g_seen->bitRates[name] = rate;
        return S_OK;
    }
    STUB(GetBufferWindow(DWORD *))
    STUB(SetBufferWindow(DWORD))
    STUB(GetType(GUID *))
    STUB(GetMediaType(WM_MEDIA_TYPE *, DWORD *))
    HRESULT STDMETHODCALLTYPE SetMediaType(WM_MEDIA_TYPE *type) override { return Keep(name, type), S_OK; }
    STUB(GetMaxKeyFrameSpacing(LONGLONG *))
    HRESULT STDMETHODCALLTYPE SetMaxKeyFrameSpacing(LONGLONG s) override {
        // In units of 100 ns: the 40000000 expected by the profile test is 4 seconds.
        return g_seen->keySpacing = s, S_OK;
    }
    STUB(GetQuality(DWORD *))
    HRESULT STDMETHODCALLTYPE SetQuality(DWORD q) override { return g_seen->videoQuality = q, S_OK; }
    STUB(GetPropertyCount(DWORD *))
    STUB(GetPropertyByName(const WCHAR *, WMT_ATTR_DATATYPE *, BYTE *, DWORD *))
    HRESULT STDMETHODCALLTYPE SetProperty(const WCHAR *n, WMT_ATTR_DATATYPE, BYTE *value,
                                          DWORD size) override {
        // Zeroed first, so that a value shorter than four bytes leaves no stray upper bytes; a
        // longer one is cut to its first four.
        DWORD v = 0;
        std::memcpy(&v, value, size < 4 ? size : 4);
        std::lock_guard<std::mutex> g(g_seen->lock);
        g_seen->vault[n] = v;
        return S_OK;
    }
    STUB(GetPropertyByIndex(DWORD, WCHAR *, DWORD *, WMT_ATTR_DATATYPE *, BYTE *, DWORD *))
    STUB(CopyPropertiesFrom(IWMPropertyVault *))
    STUB(Clear())
    std::wstring name;
};

// Keeps no reference to the streams added. What the tests need is already in Seen, so a stream may
// go when the recorder releases it.
class Profile final : public IWMProfile, Unknown<Profile> {
public:
    UNKNOWN(Profile,
            if (iid == IID_IUnknown || iid == IID_IWMProfile) *out = static_cast<IWMProfile *>(this);)
    STUB(GetVersion(WMT_VERSION *))
    STUB(GetName(WCHAR *, DWORD *))
    HRESULT STDMETHODCALLTYPE SetName(const WCHAR *) override { return S_OK; }
    STUB(GetDescription(WCHAR *, DWORD *))
    STUB(SetDescription(const WCHAR *))
    STUB(GetStreamCount(DWORD *))
    STUB(GetStream(DWORD, IWMStreamConfig **))
    STUB(GetStreamByNumber(WORD, IWMStreamConfig **))
    STUB(RemoveStream(IWMStreamConfig *))
    STUB(RemoveStreamByNumber(WORD))
    HRESULT STDMETHODCALLTYPE AddStream(IWMStreamConfig *config) override {
        std::lock_guard<std::mutex> g(g_seen->lock);
        // The downcast holds because the streams come from CreateNewStream below. The name is
        // copied now, so it has to be set before the stream is added.
        g_seen->streams.push_back(static_cast<Stream *>(config)->name);
        return S_OK;
    }
    STUB(ReconfigStream(IWMStreamConfig *))
    HRESULT STDMETHODCALLTYPE CreateNewStream(REFGUID, IWMStreamConfig **config) override {
        *config = new Stream();
        // The requested media type is ignored: video and audio streams are the same class and
        // differ by name alone.
        return S_OK;
    }
    STUB(GetMutualExclusionCount(DWORD *))
    STUB(GetMutualExclusion(DWORD, IWMMutualExclusion **))
    STUB(RemoveMutualExclusion(IWMMutualExclusion *))
    STUB(AddMutualExclusion(IWMMutualExclusion *))
    STUB(CreateNewMutualExclusion(IWMMutualExclusion **))
};

class Manager final : public IWMProfileManager2, Unknown<Manager> {
public:
    UNKNOWN(Manager, if (iid == IID_IUnknown || iid == IID_IWMProfileManager ||
                         iid == IID_IWMProfileManager2) *out = static_cast<IWMProfileManager2 *>(this);)
    HRESULT STDMETHODCALLTYPE CreateEmptyProfile(WMT_VERSION, IWMProfile **profile) override {
        *profile = new Profile();
        return S_OK;
    }
    STUB(LoadProfileByID(REFGUID, IWMProfile **))
    STUB(LoadProfileByData(const WCHAR *, IWMProfile **))
    STUB(SaveProfile(IWMProfile *, WCHAR *, DWORD *))
    STUB(GetSystemProfileCount(DWORD *))
    STUB(LoadSystemProfile(DWORD, IWMProfile **))
    STUB(GetSystemProfileVersion(WMT_VERSION *))
    HRESULT STDMETHODCALLTYPE SetSystemProfileVersion(WMT_VERSION) override { return S_OK; }
};

// Accepts the whole writing sequence without creating a file. It notes sample stamps and the
// number of EndWriting calls; pixels and sound are not looked at.
class Writer final : public IWMWriter, public IWMWriterAdvanced, Unknown<Writer> {
public:
    UNKNOWN(Writer, if (iid == IID_IUnknown || iid == IID_IWMWriter) *out = static_cast<IWMWriter *>(this);
            else if (iid == IID_IWMWriterAdvanced) *out = static_cast<IWMWriterAdvanced *>(this);)
    STUB(SetProfileByID(REFGUID))
    HRESULT STDMETHODCALLTYPE SetProfile(IWMProfile *) override { return S_OK; }
    // The path is dropped, so the tests' C:\x.wmv is not created by this writer.
    HRESULT STDMETHODCALLTYPE SetOutputFilename(const WCHAR *) override { return S_OK; }
    STUB(GetInputCount(DWORD *))
    HRESULT STDMETHODCALLTYPE GetInputProps(DWORD n, IWMInputMediaProps **props) override {
        *props = new Input(n == 0 ? L"input 0" : L"input 1");
        return S_OK;
    }
    // Nothing to do: Input has already stored the format by the time it is handed back.
    HRESULT STDMETHODCALLTYPE SetInputProps(DWORD, IWMInputMediaProps *) override { return S_OK; }
    STUB(GetInputFormatCount(DWORD, DWORD *))
    STUB(GetInputFormat(DWORD, DWORD, IWMInputMediaProps **))
    HRESULT STDMETHODCALLTYPE BeginWriting() override { return S_OK; }
    // Counted rather than flagged, so that a second finish of the same recording shows up.
    HRESULT STDMETHODCALLTYPE EndWriting() override { return ++g_seen->endWritings, S_OK; }
    HRESULT STDMETHODCALLTYPE AllocateSample(DWORD size, INSSBuffer **sample) override {
        *sample = new Sample(size);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE WriteSample(DWORD input, QWORD time, DWORD, INSSBuffer *) override {
        std::lock_guard<std::mutex> g(g_seen->lock);
        // Refuses before the sample is noted, and for both inputs, so whichever is written first
        // meets the error.
        if (g_seen->failSamples)
            return E_FAIL;
        g_seen->samples.emplace_back(input, time);
        return S_OK;
    }
    STUB(Flush())
    STUB(GetSinkCount(DWORD *))
    STUB(GetSink(DWORD, IWMWriterSink **))
    STUB(AddSink(IWMWriterSink *))
    STUB(RemoveSink(IWMWriterSink *))
    STUB(WriteStreamSample(WORD, QWORD, DWORD, QWORD, DWORD, INSSBuffer *))
    HRESULT STDMETHODCALLTYPE SetLiveSource(WINBOOL) override { return S_OK; }
    STUB(IsRealTime(WINBOOL *))
    STUB(GetWriterTime(QWORD *))
    STUB(GetStatistics(WORD, WM_WRITER_STATISTICS *))
    STUB(SetSyncTolerance(DWORD))
    STUB(GetSyncTolerance(DWORD *))
};

HRESULT WINAPI MakeManager(IWMProfileManager **out) {
    *out = new Manager();
    return S_OK;
}
HRESULT WINAPI MakeWriter(IUnknown *, IWMWriter **out) {
    *out = new Writer();
    return S_OK;
}
// Handed to the recorder by address; at namespace scope it outlasts every test.
const WmfEntryPoints kFakes{&MakeManager, &MakeWriter};

// Starts away from zero so that an absolute tick cannot pass for elapsed time: at 5500 the
// recorder must count 500 ms, not 5500. Atomic, as it may be read on another thread while a test
// moves it.
std::atomic<DWORD> g_now{5000};
DWORD WINAPI FakeTick() {
    return g_now;
}

// Reads four bytes, lowest first: 80 AF 02 00 gives 0x2AF80, which is 176000. The top byte is
// widened before the shift, as a set high bit would not fit a signed int. There is no bounds
// check, so callers check the size first.
uint32_t U32(const std::vector<BYTE> &b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

class WmvRecorderTest : public testing::Test {
protected:
    // The fakes and their Seen have to be in place before a test calls Start, since that is when
    // the recorder asks for a manager and a writer.
    void SetUp() override {
        g_seen = &seen;
        CScreenRecorder::SetEntryPointsForTests(&kFakes);
        window = ::CreateWindowExW(0, L"STATIC", L"room", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                   nullptr, nullptr, nullptr);
        g_now = 5000;
    }
    void TearDown() override {
        CScreenRecorder::SetEntryPointsForTests(nullptr);
        ::DestroyWindow(window);
        // The recorders are locals of the test bodies and are destroyed before this runs, so no
        // fake is called after the pointer is cleared.
        g_seen = nullptr;
    }
    // The test framework builds a new fixture for each test, so counts and lists start empty.
    Seen seen;
    HWND window = nullptr;
};

TEST_F(WmvRecorderTest, EachQualityBuildsItsProfile) {
    struct Row {
        int quality;
        DWORD videoBitRate, vbrQuality, width;
        // In 100 ns units: 10000000 is one frame a second, 2000000 is five and 666666 is about
        // fifteen.
        uint64_t frameTime;
    } rows[] = {{0, 176000, 75, 640, 10000000}, {1, 368000, 86, 640, 2000000}, {3, 784000, 93, 1024, 666666}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.quality);
        // A Seen for each row, so that values left by the previous quality cannot satisfy this
        // one. It is declared outside the recorder's scope because the recorder still reports to
        // it while being destroyed.
        Seen fresh;
        g_seen = &fresh;
        {
            CScreenRecorder wmv;
            wmv.SetTickSource(&FakeTick);
            ASSERT_TRUE(wmv.Start(L"C:\\x.wmv", window, nullptr, r.quality, 200, 100, 0, 0, 0, 0));
        }
        // The order counts: video is added first, matching input 0 for the picture and input 1 for
        // the sound.
        EXPECT_EQ(fresh.streams, (std::vector<std::wstring>{L"Video Stream", L"Audio Stream"}));
        EXPECT_EQ(fresh.bitRates[L"Video Stream"], r.videoBitRate);
        EXPECT_EQ(fresh.bitRates[L"Audio Stream"], 16000u);
        EXPECT_EQ(fresh.vault[L"_VBRENABLED"], 1u);
        EXPECT_EQ(fresh.vault[L"_VBRQUALITY"], r.vbrQuality);
        EXPECT_EQ(fresh.vault[L"_RMAX"], 0u);
        EXPECT_EQ(fresh.vault[L"_BMAX"], 0u);
        EXPECT_EQ(fresh.keySpacing, 40000000);
        EXPECT_EQ(fresh.videoQuality, 100u);
        const std::vector<BYTE> &video = fresh.formats[L"Video Stream"];
        // A 48-byte video header followed by a 40-byte bitmap header. Its two 16-byte rectangles
        // put the bit rate at 32, and the 8-byte frame time comes at 40. This has to be an assert,
        // as the reads below would otherwise run past a shorter block.
        ASSERT_EQ(video.size(), 88u);
        EXPECT_EQ(U32(video, 8), r.width); // target rectangle's right
        EXPECT_EQ(U32(video, 32), r.videoBitRate);
        EXPECT_EQ(U32(video, 40), static_cast<uint32_t>(r.frameTime)); // frame time, low half
        EXPECT_EQ(U32(video, 48 + 16), 0x33564D57u);                   // WMV3
        const std::vector<BYTE> &audio = fresh.formats[L"Audio Stream"];
        const std::vector<BYTE> wma = {0x61, 0x01, 1,  0, 0x80, 0x3E, 0, 0, 0xD0, 0x07, 0, 0, 0x80, 0x02,
                                       16,   0,    10, 0, 0x00, 0x22, 0, 0, 0x2E, 0,    0, 0, 0,    0};
        // Compared as a whole, so a change to any byte of the sound format fails here.
        EXPECT_EQ(audio, wma);
        // The size of a WAVEFORMATEX with no extra bytes, as for plain PCM sound going in.
        EXPECT_EQ(fresh.formats[L"input 1"].size(), 18u);
        // Stop was not called, so this one finish comes from the recorder's destructor.
        EXPECT_EQ(fresh.endWritings, 1);
    }
}

TEST_F(WmvRecorderTest, SixteenBitCapturesAreDeclaredRgb565) {
    // A 16-bit capture: the input's subtype follows the frame format's bit depth.
    const HDC screen = ::GetDC(nullptr);
    // Asked of the screen at run time, because the expected subtype depends on the machine the
    // test runs on.
    const int depth = ::GetDeviceCaps(screen, BITSPIXEL);
    ::ReleaseDC(nullptr, screen);
    CScreenRecorder wmv;
    ASSERT_TRUE(wmv.Start(L"C:\\x.wmv", window, nullptr, 0, 200, 100, 0, 0, 0, 0));
    const GUID rgb565 = {0xE436EB7B, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
    // Differs from the RGB565 id in its first field alone. At a depth other than 16 or 32 the
    // subtype is not judged, and just the bit count is checked.
    const GUID rgb32 = {0xE436EB7E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
    // Wine's null display has one depth; the rule is checked on the depth it has.
    EXPECT_TRUE(seen.subtypes[L"input 0"] == (depth == 16 ? rgb565 : rgb32) || (depth != 16 && depth != 32))
        << depth;
    // The bit count is at offset 14 of the bitmap header that starts at 48. Its low byte is enough
    // for a screen depth.
    EXPECT_EQ(seen.formats[L"input 0"][48 + 14], depth);
}

TEST_F(WmvRecorderTest, StampsAreDoubledAtSpeedOne) {
    CScreenRecorder wmv;
    wmv.SetTickSource(&FakeTick);
    ASSERT_TRUE(wmv.Start(L"C:\\x.wmv", window, nullptr, 3, 200, 100, 0, 0, 0, 1));
    // 500 ms are 5000000 units of 100 ns, and speed 1 doubles them to 10000000. The clock then
    // stands still, so all samples must carry that same stamp. This counts on nothing being
    // written before the clock moves.
    g_now = 5500; // 500 ms after the start
    testsupport::PumpUntil(
        [&] {
            std::lock_guard<std::mutex> g(seen.lock);
            return seen.samples.size() >= 2;
        },
        3000);
    // The checks below read the list without the lock, so the recorder has to be stopped first.
    wmv.Stop();
    // The wait gives up after 3000 ms, and the loop would pass on an empty list, so the count is
    // asserted.
    ASSERT_GE(seen.samples.size(), 2u);
    for (const auto &s : seen.samples)
        EXPECT_EQ(s.second, 10000000u) << "input " << s.first;
}

TEST_F(WmvRecorderTest, AFailedSampleStopsOnceAndReportsOnce) {
    const HWND events = recordtest::CountingWindow();
    seen.failSamples = true;
    {
        CScreenRecorder wmv;
        // No fake clock is set here, so samples fall due as real time passes.
        ASSERT_TRUE(wmv.Start(L"C:\\x.wmv", window, events, 3, 200, 100, 0, 0, 0, 0));
        // Waits for the recorder to end by itself; Stop has not been called yet.
        testsupport::PumpUntil([&] { return !wmv.IsRecording(); }, 3000);
        EXPECT_FALSE(wmv.IsRecording());
        testsupport::PumpUntil([] { return recordtest::failures > 0; }, 3000);
        // The condition is never true, so this pumps for the full 200 ms and gives a second report
        // time to arrive before the count is checked.
        testsupport::PumpUntil([] { return false; }, 200);
        wmv.Stop();
        wmv.Stop(); // again: harmless
    }
    // Checked outside the scope, so that the destructor counts too: the failure, two calls of Stop
    // and the destruction together must give one report and one EndWriting.
    EXPECT_EQ(recordtest::failures, 1);
    EXPECT_EQ(seen.endWritings, 1);
    ::DestroyWindow(events);
}

TEST_F(WmvRecorderTest, WithoutTheRuntimeTheStartFailsAndNothingRuns) {
    // Both entry points are null. It replaces the fakes installed by SetUp and is declared before
    // the recorder, so it outlives it.
    const WmfEntryPoints none{};
    CScreenRecorder::SetEntryPointsForTests(&none);
    CScreenRecorder wmv;
    EXPECT_FALSE(wmv.Start(L"C:\\x.wmv", window, nullptr, 0, 200, 100, 0, 0, 0, 0));
    EXPECT_FALSE(wmv.IsRecording());
    EXPECT_TRUE(seen.samples.empty());
}

} // namespace
