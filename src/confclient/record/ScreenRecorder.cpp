// The interface ids of the Windows Media Format runtime are defined here, where they are used.
#include <initguid.h>

#include "record/ScreenRecorder.h"

#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include <mmsystem.h>
#include <objbase.h>

#include <cstring>
#include <string>
#include <vector>

namespace vr = wire::videorec;

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to this source file.
const IID kIID_IWMVideoMediaProps = {
    0x96406bcf, 0x2b2b, 0x11d3, {0xb3, 0x6b, 0x00, 0xc0, 0x4f, 0x61, 0x08, 0xff}};

namespace {

// Media types and formats by their published values.
constexpr GUID kVideoType = {0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID kAudioType = {0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// The first field is the same FOURCC as kWmv3 below. BuildRecordProfile puts one in the subtype
// and the other in biCompression, so the two must change together.
constexpr GUID kWmv3Subtype = {0x33564D57, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID kWmaSubtype = {0x00000161, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID kPcmSubtype = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID kVideoInfoFormat = {
    0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
constexpr GUID kWaveFormat = {0x05589F81, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
// ConfigureInputs indexes this table with the RgbSubtype value minus one, so the order of the
// entries must follow that enumeration.
constexpr GUID kRgbSubtypes[] = {
    {0xE436EB7A, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}}, // RGB8
    {0xE436EB7B, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}}, // RGB565
    {0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}}, // RGB24
    {0xE436EB7E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}}, // RGB32
};
constexpr DWORD kWmv3 = 0x33564D57; // FOURCC "WMV3"

// The 88-byte video-info format: source and target rectangles, bit rate, error rate, frame
// time, then the bitmap header.
std::vector<BYTE> VideoInfo(LONG width, LONG height, DWORD bitRate, uint64_t frameTime,
                            const BITMAPINFOHEADER &bmi) {
    // Filled by byte offset: rectangles at 0 and 16, bit rate at 32, frame time at 40, header at
    // 48. The four bytes at 36, the error rate, stay zero from the vector's initial fill.
    std::vector<BYTE> info(88, 0);
    const RECT rect = {0, 0, width, height};
    std::memcpy(info.data(), &rect, sizeof rect);
    std::memcpy(info.data() + 16, &rect, sizeof rect);
    std::memcpy(info.data() + 32, &bitRate, 4);
    const LONGLONG time = static_cast<LONGLONG>(frameTime);
    std::memcpy(info.data() + 40, &time, 8);
    std::memcpy(info.data() + 48, &bmi, sizeof bmi);
    return info;
}
// The header is copied to offset 48 of an 88-byte buffer, so exactly 40 bytes fit; a larger
// structure would write past the end.
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// The result borrows the format bytes instead of owning them: pbFormat points into the caller's
// vector, which must neither be resized nor destroyed while the media type is in use. That is why
// the callers keep a named vector beside each type.
WM_MEDIA_TYPE MediaType(const GUID &major, const GUID &sub, BOOL fixed, BOOL temporal, ULONG sampleSize,
                        const GUID &format, std::vector<BYTE> &formatBytes) {
    WM_MEDIA_TYPE t{};
    t.majortype = major;
    t.subtype = sub;
    t.bFixedSizeSamples = fixed;
    t.bTemporalCompression = temporal;
    t.lSampleSize = sampleSize;
    t.formattype = format;
    t.cbFormat = static_cast<ULONG>(formatBytes.size());
    t.pbFormat = formatBytes.data();
    return t;
}

// Only the pointer is kept, so the table a test passes in must live through every Start that uses
// it. Null selects the system's runtime.
const WmfEntryPoints *g_testEntryPoints = nullptr;

// The system's runtime, from the system folder only; loaded once and kept.
WmfEntryPoints SystemEntryPoints() {
    WmfEntryPoints e;
    wchar_t folder[MAX_PATH] = {};
    const UINT n = ::GetSystemDirectoryW(folder, MAX_PATH);
    // A result of MAX_PATH or more means the buffer was too small and holds no usable path. The
    // empty table returned here makes BuildRecordProfile fail with ERROR_PROC_NOT_FOUND, as does a
    // missing library or export.
    if (n == 0 || n >= MAX_PATH)
        return e;
    const std::wstring path = std::wstring(folder) + L"\\wmvcore.dll";
    // The full path keeps a library of the same name in another folder from being picked up, and
    // the flag makes the search for its dependencies begin in that library's own folder. The
    // module is not freed here, so the entry points stay valid after the return.
    const HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return e;
    e.createProfileManager = reinterpret_cast<decltype(e.createProfileManager)>(
        reinterpret_cast<void *>(::GetProcAddress(module, "WMCreateProfileManager")));
    e.createWriter = reinterpret_cast<decltype(e.createWriter)>(
        reinterpret_cast<void *>(::GetProcAddress(module, "WMCreateWriter")));
    return e;
}

} // namespace

void CScreenRecorder::SetEntryPointsForTests(const WmfEntryPoints *entryPoints) {
    g_testEntryPoints = entryPoints;
}

CScreenRecorder::CScreenRecorder() {
    // S_FALSE, for a thread already initialized, counts as success and also needs its
    // CoUninitialize. A failure, such as a thread in another apartment mode, must not be balanced,
    // hence the flag.
    comInitialized = SUCCEEDED(::CoInitialize(nullptr));
}

CScreenRecorder::~CScreenRecorder() {
    Stop();
    // Members are destroyed only after this body has run, so the writer has to be let go here,
    // while COM is still initialized.
    writer.Reset();
    if (comInitialized)
        ::CoUninitialize();
}

BOOL CScreenRecorder::Start(LPCWSTR path, HWND captureWindow, HWND eventWindowArg, int qualityArg, int width,
                            int height, int x, int y, WORD mode, int speedExponentArg) {
    // One object makes one recording: Stop sets stopped for good. A Start that fails sets neither
    // flag, so it may be tried again.
    if (recording || stopped || !path || !*path)
        return FALSE;
    quality = vr::ClampQuality(qualityArg);
    speedExponent = vr::ClampSpeed(speedExponentArg);
    eventWindow = eventWindowArg;
    // Comes before the profile and the inputs because both read the frame format that Prepare
    // finds out.
    if (!media.Prepare(CRecorderMedia::MakeArea(captureWindow, width, height, x, y, mode))) {
        AddLog(LOG_ERROR, L"[CScreenRecorder::Start] no capture bitmap of %d x %d", width, height);
        return FALSE;
    }
    // Names the call being attempted. The helpers set it ahead of their calls, so after a failure
    // it tells the log where the setup ended.
    const char *step = "";
    HRESULT hr = BuildRecordProfile(step);
    if (SUCCEEDED(hr))
        hr = ConfigureInputs(step);
    if (SUCCEEDED(hr)) {
        step = "SetOutputFilename";
        hr = writer->SetOutputFilename(path);
    }
    if (SUCCEEDED(hr)) {
        IWMWriterAdvanced *advanced = nullptr;
        if (SUCCEEDED(writer->QueryInterface(IID_IWMWriterAdvanced, reinterpret_cast<void **>(&advanced))) &&
            advanced) {
            advanced->SetLiveSource(TRUE); // a refusal changes nothing here
            advanced->Release();
        }
        step = "BeginWriting";
        hr = writer->BeginWriting();
    }
    if (FAILED(hr)) {
        // The step names are plain ASCII, so widening them character by character is enough.
        const std::string s(step);
        AddLog(LOG_ERROR, L"[CScreenRecorder::Start] %s failed at %s (0x%08lx)", path,
               std::wstring(s.begin(), s.end()).c_str(), static_cast<unsigned long>(hr));
        // No timer has been started yet, so the writer and the bitmap can go without waiting for
        // callbacks.
        writer.Reset();
        media.Release();
        return FALSE;
    }
    // Set before the timers start: the callbacks subtract startTick in StampNow, and QueueAudio
    // accepts blocks as soon as recording is true.
    recording = true;
    startTick = tickSource();
    // Each step of the exponent halves both timer periods. At exponent 0 the sound timer runs
    // every 1000 / 25 = 40 ms; at exponent 1 it runs every 20 ms, and video at 10 frames a second
    // every 500 / 10 = 50 ms.
    const UINT period = 1000u >> speedExponent;
    const UINT fps = vr::WmvQuality(quality).fps;
    videoTimer = ::timeSetEvent(period / fps, 20, &CScreenRecorder::VideoTimerProc,
                                reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
    audioTimer = ::timeSetEvent(period / 25, 20, &CScreenRecorder::AudioTimerProc,
                                reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
    AddLog(LOG_INFO, L"[CScreenRecorder::Start] %s, %d x %d, quality %d, speed %d", path, media.Width(),
           media.Height(), quality, speedExponent);
    return TRUE;
}

// Builds a profile with a video and an audio stream, then creates the writer and gives it that
// profile. Any failing step returns at once; the smart pointers release what was made so far, and
// Start drops the writer.
HRESULT CScreenRecorder::BuildRecordProfile(const char *&step) {
    const WmfEntryPoints entry = g_testEntryPoints ? *g_testEntryPoints : SystemEntryPoints();
    step = "WMCreateProfileManager";
    if (!entry.createProfileManager || !entry.createWriter)
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    classlib::ComPtr<IWMProfileManager> manager;
    HRESULT hr = entry.createProfileManager(manager.Receive());
    // A call that reports success but delivers no object is turned into E_POINTER, since Start
    // looks only at the HRESULT.
    if (FAILED(hr) || !manager)
        return FAILED(hr) ? hr : E_POINTER;
    {
        classlib::ComPtr<IWMProfileManager2> manager2;
        step = "SetSystemProfileVersion";
        hr = manager->QueryInterface(IID_IWMProfileManager2, manager2.ReceiveVoid());
        if (SUCCEEDED(hr))
            hr = manager2->SetSystemProfileVersion(WMT_VER_9_0);
        if (FAILED(hr))
            return hr;
    }
    classlib::ComPtr<IWMProfile> profile;
    step = "CreateEmptyProfile";
    hr = manager->CreateEmptyProfile(WMT_VER_9_0, profile.Receive());
    if (SUCCEEDED(hr))
        hr = profile->SetName(const_cast<WCHAR *>(L"VL Record Profile"));
    if (FAILED(hr))
        return hr;

    // The encoded picture size comes from this row, while ConfigureInputs describes the captured
    // size, so the two may differ.
    const vr::QualityRow &row = vr::WmvQuality(quality);
    const DWORD videoBitRate = vr::WmvVideoBitRate(row);
    {
        classlib::ComPtr<IWMStreamConfig> stream;
        step = "CreateNewStream(video)";
        hr = profile->CreateNewStream(kVideoType, stream.Receive());
        if (SUCCEEDED(hr))
            hr = stream->SetStreamName(const_cast<WCHAR *>(L"Video Stream"));
        if (SUCCEEDED(hr))
            hr = stream->SetConnectionName(const_cast<WCHAR *>(L"Video"));
        if (FAILED(hr))
            return hr;
        // Starts from the capture header to keep its remaining fields, then describes the
        // compressed output: the size of the quality row, the WMV3 code and no fixed image size.
        BITMAPINFOHEADER bmi = media.Format();
        bmi.biWidth = row.outputWidth;
        bmi.biHeight = row.outputHeight;
        bmi.biBitCount = 24;
        bmi.biCompression = kWmv3;
        bmi.biSizeImage = 0;
        std::vector<BYTE> format =
            VideoInfo(row.outputWidth, row.outputHeight, videoBitRate, vr::FrameTime100ns(row.fps), bmi);
        WM_MEDIA_TYPE type = MediaType(kVideoType, kWmv3Subtype, FALSE, TRUE, 0, kVideoInfoFormat, format);
        // Only a missing property vault ends the setup here. The results of the SetProperty calls
        // are not looked at, so a refused property does not stop the recording.
        if (row.vbr) {
            classlib::ComPtr<IWMPropertyVault> vault;
            step = "IWMPropertyVault";
            hr = stream->QueryInterface(IID_IWMPropertyVault, vault.ReceiveVoid());
            if (FAILED(hr))
                return hr;
            BOOL on = TRUE;
            DWORD vbrQuality = row.vbrQuality, zero = 0;
            vault->SetProperty(L"_VBRENABLED", WMT_TYPE_BOOL, reinterpret_cast<BYTE *>(&on), sizeof on);
            vault->SetProperty(L"_VBRQUALITY", WMT_TYPE_DWORD, reinterpret_cast<BYTE *>(&vbrQuality), 4);
            vault->SetProperty(L"_RMAX", WMT_TYPE_DWORD, reinterpret_cast<BYTE *>(&zero), 4);
            vault->SetProperty(L"_BMAX", WMT_TYPE_DWORD, reinterpret_cast<BYTE *>(&zero), 4);
        }
        step = "SetBitrate(video)";
        hr = stream->SetBitrate(videoBitRate);
        if (FAILED(hr))
            return hr;
        // A plain pointer, so it needs the Release below, which runs whether or not the calls on
        // it succeed.
        IWMVideoMediaPropsDecl *props = nullptr;
        step = "IWMVideoMediaProps";
        hr = stream->QueryInterface(kIID_IWMVideoMediaProps, reinterpret_cast<void **>(&props));
        if (SUCCEEDED(hr) && props) {
            hr = props->SetMaxKeyFrameSpacing(static_cast<LONGLONG>(vr::kWmvKeySpacing100ns));
            if (SUCCEEDED(hr))
                hr = props->SetQuality(100);
            if (SUCCEEDED(hr)) {
                step = "SetMediaType(video)";
                hr = props->SetMediaType(&type);
            }
            props->Release();
        }
        if (SUCCEEDED(hr)) {
            step = "AddStream(video)";
            // The stream joins the profile only after its name, rate and media type are set; later
            // changes to the configuration object would not reach the profile by themselves.
            hr = profile->AddStream(stream.Get());
        }
        if (FAILED(hr))
            return hr;
    }
    {
        classlib::ComPtr<IWMStreamConfig> stream;
        step = "CreateNewStream(audio)";
        hr = profile->CreateNewStream(kAudioType, stream.Receive());
        if (SUCCEEDED(hr))
            hr = stream->SetStreamName(const_cast<WCHAR *>(L"Audio Stream"));
        if (SUCCEEDED(hr))
            hr = stream->SetConnectionName(const_cast<WCHAR *>(L"Audio"));
        // The row holds kilobits and SetBitrate takes bits per second: 32 becomes 32000.
        if (SUCCEEDED(hr))
            hr = stream->SetBitrate(row.audioKbps * 1000);
        if (FAILED(hr))
            return hr;
        // Copied into a vector because MediaType points into one; it has to stay alive until
        // SetMediaType below.
        const auto wave = vr::WmaStreamFormat();
        std::vector<BYTE> format(wave.begin(), wave.end());
        WM_MEDIA_TYPE type =
            MediaType(kAudioType, kWmaSubtype, TRUE, FALSE, vr::kWmaSampleBytes, kWaveFormat, format);
        classlib::ComPtr<IWMMediaProps> props;
        step = "SetMediaType(audio)";
        hr = stream->QueryInterface(IID_IWMMediaProps, props.ReceiveVoid());
        if (SUCCEEDED(hr))
            hr = props->SetMediaType(&type);
        if (SUCCEEDED(hr)) {
            step = "AddStream(audio)";
            hr = profile->AddStream(stream.Get());
        }
        if (FAILED(hr))
            return hr;
    }
    // Created last, so a failure while the profile is being built leaves no writer behind.
    step = "WMCreateWriter";
    hr = entry.createWriter(nullptr, writer.Receive());
    if (FAILED(hr) || !writer)
        return FAILED(hr) ? hr : E_POINTER;
    step = "SetProfile";
    return writer->SetProfile(profile.Get());
}

// Tells the writer what the uncompressed samples look like: bitmaps in the format of the capture,
// and PCM blocks of kAudioBlockBytes. Needs the writer with its profile already set, as the inputs
// come from the profile.
HRESULT CScreenRecorder::ConfigureInputs(const char *&step) {
    const BITMAPINFOHEADER &bmi = media.Format();
    const vr::QualityRow &row = vr::WmvQuality(quality);
    const vr::RgbSubtype rgb = vr::InputSubtype(bmi.biBitCount);
    // A colour depth without a subtype is not refused here; it goes on as a zero GUID, and the
    // result of SetMediaType decides. Otherwise value 1 picks the first entry of the table.
    const GUID subtype = rgb == vr::RgbSubtype::None ? GUID{} : kRgbSubtypes[static_cast<int>(rgb) - 1];
    // The rate is that of the raw picture: 1024 x 768 at 24 bits and 10 frames a second gives
    // 188743680 bits per second.
    std::vector<BYTE> videoFormat = VideoInfo(media.Width(), media.Height(),
                                              row.fps * bmi.biBitCount * static_cast<DWORD>(media.Width()) *
                                                  static_cast<DWORD>(media.Height()),
                                              vr::FrameTime100ns(row.fps), bmi);
    WM_MEDIA_TYPE video = MediaType(kVideoType, subtype, FALSE, FALSE, 0, kVideoInfoFormat, videoFormat);
    const auto pcm = vr::PcmInputFormat();
    std::vector<BYTE> audioFormat(pcm.begin(), pcm.end());
    WM_MEDIA_TYPE audio =
        MediaType(kAudioType, kPcmSubtype, TRUE, FALSE, vr::kAudioBlockBytes, kWaveFormat, audioFormat);

    classlib::ComPtr<IWMInputMediaProps> videoProps, audioProps;
    step = "GetInputProps";
    // Input 0 is the picture and input 1 the sound; GrabScreenFrame and WriteQueuedSamples pass
    // the same numbers to WriteSample.
    HRESULT hr = writer->GetInputProps(0, videoProps.Receive());
    if (SUCCEEDED(hr))
        hr = writer->GetInputProps(1, audioProps.Receive());
    if (FAILED(hr) || !videoProps || !audioProps)
        return FAILED(hr) ? hr : E_POINTER;
    step = "SetMediaType(inputs)";
    hr = videoProps->SetMediaType(&video);
    if (SUCCEEDED(hr))
        hr = audioProps->SetMediaType(&audio);
    if (FAILED(hr))
        return hr;
    step = "SetInputProps";
    // Setting the media type changes only the property objects; the writer takes the formats over
    // with SetInputProps.
    hr = writer->SetInputProps(1, audioProps.Get());
    if (SUCCEEDED(hr))
        hr = writer->SetInputProps(0, videoProps.Get());
    return hr;
}

// The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 0x20,
// or 32 ms.
QWORD CScreenRecorder::StampNow() const {
    return vr::SampleTime(tickSource() - startTick, speedExponent);
}

void CALLBACK CScreenRecorder::VideoTimerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto *self = reinterpret_cast<CScreenRecorder *>(user);
    // Counted before stopped is read, while Stop sets stopped before it reads the count. So either
    // this callback sees the stop and does nothing, or Stop sees the callback and waits for it.
    ++self->callbacksRunning;
    if (!self->stopped && !self->failed)
        self->GrabScreenFrame();
    --self->callbacksRunning;
}

void CALLBACK CScreenRecorder::AudioTimerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto *self = reinterpret_cast<CScreenRecorder *>(user);
    // Uses the same counter as the video callback, so Stop waits for both kinds at once.
    ++self->callbacksRunning;
    if (!self->stopped && !self->failed)
        self->WriteQueuedSamples();
    --self->callbacksRunning;
}

void CScreenRecorder::GrabScreenFrame() {
    const DWORD size = media.Format().biSizeImage;
    std::vector<BYTE> bits;
    // An exception must not leave a timer callback. Too little memory costs this one frame and
    // does not mark the recording as failed.
    try {
        bits.resize(size);
    } catch (const std::bad_alloc &) {
        return;
    }
    if (!media.ScreenFrameGrab(bits.data(), size))
        return; // no screen DC: the frame is skipped
    WriteSample(0, bits.data(), size);
}

void CScreenRecorder::WriteQueuedSamples() {
    // Each tick writes one block even when the queues are empty; the mix is then silence, which
    // keeps the sound stream going between voices.
    const auto block = media.AudioBlockMix();
    WriteSample(1, block.data(), static_cast<DWORD>(block.size()));
}

// Copies the data into a buffer of the writer's own and hands it over with the current time stamp.
// Called from both timer callbacks; a failed allocation or write goes to Fail, after which later
// ticks do nothing.
BOOL CScreenRecorder::WriteSample(DWORD input, const BYTE *data, DWORD size) {
    INSSBuffer *sample = nullptr;
    HRESULT hr = writer->AllocateSample(size, &sample);
    if (FAILED(hr) || !sample) {
        Fail(L"AllocateSample", FAILED(hr) ? hr : E_POINTER);
        return FALSE;
    }
    BYTE *buffer = nullptr;
    hr = sample->GetBuffer(&buffer);
    if (SUCCEEDED(hr) && buffer) {
        std::memcpy(buffer, data, size);
        sample->SetLength(size);
        // The stamp is taken at the write, so for a picture it includes the time the grab took.
        hr = writer->WriteSample(input, StampNow(), 0, sample);
    }
    // Drops this method's own reference on success and failure alike; a writer that still needs
    // the sample holds its own.
    sample->Release();
    if (FAILED(hr)) {
        Fail(L"WriteSample", hr);
        return FALSE;
    }
    return TRUE;
}

// The exchange lets only the first failure through, even if both streams fail, so there is one log
// line and one message. The recording flag stays set, which lets Stop still call EndWriting for
// what was written.
void CScreenRecorder::Fail(const wchar_t *what, HRESULT hr) {
    // The timer thread only marks the failure and tells the main window once (posted: the stop
    // it leads to waits for this callback); the stop itself runs on the user-interface thread.
    if (failed.exchange(true))
        return;
    AddLog(LOG_ERROR, L"[CScreenRecorder] %s failed (0x%08lx)", what, static_cast<unsigned long>(hr));
    if (eventWindow)
        ::PostMessageW(eventWindow, WM_RECORD_EVENT, vr::kRecordWriteFailed, 0);
}

// Blocks are taken only while the sound timer is there to drain the queues; before Start or after
// a failure they would pile up.
void CScreenRecorder::QueueAudio(WORD channel, const void *pcm, UINT length) {
    if (recording && !failed)
        media.QueueAudio(channel, pcm, length);
}

// The order matters: forbid new work, kill the timers, wait for running callbacks, end the file,
// then free what the callbacks used. A second call waits for the lock and finds zero timer ids,
// recording false and no writer, so it changes nothing.
void CScreenRecorder::Stop() {
    classlib::ScopedLock lock(stopLock);
    stopped = true;
    // Taking the id and leaving zero means each timer is killed once; zero stands for no timer.
    // Killing it does not wait for a callback already running, hence the loop below.
    for (std::atomic<UINT> *timer : {&videoTimer, &audioTimer})
        if (const UINT id = timer->exchange(0))
            ::timeKillEvent(id);
    // A callback under way finishes before the writer goes.
    while (callbacksRunning > 0)
        ::Sleep(1);
    // True only after BeginWriting succeeded, so EndWriting runs at most once and not for a
    // recording that never began.
    if (recording.exchange(false) && writer) {
        const HRESULT hr = writer->EndWriting();
        if (FAILED(hr))
            AddLog(LOG_ERROR, L"[CScreenRecorder::Stop] EndWriting failed (0x%08lx)",
                   static_cast<unsigned long>(hr));
    }
    media.Release();
    media.ClearQueues();
    writer.Reset();
}
