/*
 * Records the screen and the mixed voices into an MP4 file and, for a server recording, uploads
 * the file as it grows. Start opens the library's recorder and runs two threads, one appending
 * frames and one appending sound blocks, until the stop flag is set. Stop only ends the threads;
 * the file is finished by Close in the destructor. When callbacks are in use, they send new bytes
 * as they reach the disk, and OnFileClosed sends the rest, the finish value and deletes the file.
 * The upload state is guarded by uploadLock.
 */
#include "record/MP4File.h"

#include "classlib/Thread.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include <objbase.h>

#include <memory>
#include <new>
#include <vector>

namespace vr = wire::videorec;

// COM is set up per thread, so the object must be destroyed on the thread that made it. The result
// is remembered because only a successful CoInitialize may be balanced by CoUninitialize.
CMP4File::CMP4File(IMp4RecordOwner *owner) : owner(owner) {
    comInitialized = SUCCEEDED(::CoInitialize(nullptr));
}

CMP4File::~CMP4File() {
    // The threads call into the recorder, so they must have ended before it is closed and
    // released.
    Stop();
    // The library finishes the file; with a callback the last chunks, the finish and the delete
    // happen inside Close.
    if (recorder && opened)
        recorder->Close();
    recorder.Release();
    {
        classlib::ScopedLock lock(uploadLock);
        reader.Reset();
    }
    if (comInitialized)
        ::CoUninitialize();
}

BOOL CMP4File::Start(LPCWSTR pathArg, HWND captureWindow, HWND eventWindowArg, int qualityArg, int width,
                     int height, int x, int y, WORD mode, int speedExponentArg) {
    // One object makes one recording: opened is not cleared by Stop, so a second Start after a
    // successful Open is refused. A Start that failed before that point may be tried again.
    if (recording || opened || !pathArg || !*pathArg)
        return FALSE;
    if (!recorder.Load(kMp4RecorderLibrary, kMp4RecorderExport)) {
        AddLog(LOG_ERROR, L"[CMP4File::Start] %s!%s cannot be loaded (error %lu)", kMp4RecorderLibrary,
               kMp4RecorderExport, ::GetLastError());
        return FALSE;
    }
    // Set before Open because OnFileCreated opens the file by this path, and it may be called as
    // soon as the library has the callback.
    path = pathArg;
    eventWindow = eventWindowArg;
    quality = vr::ClampQuality(qualityArg);
    speedExponent = vr::ClampSpeed(speedExponentArg);
    // Comes before Open, which needs the width and height of the prepared capture area.
    if (!media.Prepare(CRecorderMedia::MakeArea(captureWindow, width, height, x, y, mode))) {
        AddLog(LOG_ERROR, L"[CMP4File::Start] no capture bitmap of %d x %d", width, height);
        return FALSE;
    }
    const vr::QualityRow &row = vr::Mp4Quality(quality);
    // Chosen once for the whole recording. With null none of the callbacks run, so a local file is
    // neither uploaded nor deleted.
    IBLMP4RecorderCB *callback = owner && owner->IsServerMp4Recording() ? this : nullptr;
    if (!recorder->Open(path.c_str(), media.Width(), media.Height(), row.outputWidth, row.outputHeight,
                        static_cast<int>(row.totalKbps), static_cast<int>(row.audioKbps),
                        static_cast<int>(row.fps), static_cast<int>(row.audioKbps * 1000), callback)) {
        AddLog(LOG_ERROR, L"[CMP4File::Start] %s cannot be opened: %s", path.c_str(),
               recorder->GetLastErrorText() ? recorder->GetLastErrorText() : L"");
        media.Release();
        return FALSE;
    }
    // From here the destructor must call Close, even if the threads fail to start.
    opened = true;
    // The flags and ticks are set before the threads start, since both loops read them at once; a
    // thread that still saw stop set would end immediately.
    stop = false;
    recording = true;
    videoTick = audioTick = tickSource();
    videoThread = classlib::StartThread(&CMP4File::VideoThreadProc, this);
    audioThread = classlib::StartThread(&CMP4File::AudioThreadProc, this);
    if (!videoThread || !audioThread) {
        AddLog(LOG_ERROR, L"[CMP4File::Start] the capture threads could not be started");
        // One of the two threads may be running; Stop waits for it and skips the empty handle.
        Stop();
        return FALSE;
    }
    AddLog(LOG_INFO, L"[CMP4File::Start] %s, %d x %d, quality %d, speed %d%s", path.c_str(), media.Width(),
           media.Height(), quality, speedExponent, callback ? L", streamed to the server" : L"");
    return TRUE;
}

void CMP4File::QueueAudio(WORD channel, const void *pcm, UINT length) {
    if (recording)
        media.QueueAudio(channel, pcm, length);
}

// Waits without limit for both threads, so it must not be called from either of them: that thread
// would wait for itself. The capture bitmap is released only afterwards, because a frame may still
// be in the making when the flag is set.
void CMP4File::Stop() {
    stop = true;
    recording = false;
    for (classlib::UniqueHandle *thread : {&videoThread, &audioThread}) {
        if (*thread)
            ::WaitForSingleObject(thread->Get(), INFINITE);
        thread->Reset();
    }
    media.Release();
    media.ClearQueues();
}

unsigned __stdcall CMP4File::VideoThreadProc(void *self) {
    static_cast<CMP4File *>(self)->VideoThread();
    return 0;
}

unsigned __stdcall CMP4File::AudioThreadProc(void *self) {
    static_cast<CMP4File *>(self)->AudioThread();
    return 0;
}

// With a period of 100, a last tick of 1000 and a clock at 1250, one frame is taken and the next
// is due at 1350. The unsigned subtraction stays right when the tick count wraps: 0x10 minus
// 0xFFFFFFF0 is 32.
void CMP4File::VideoThread() {
    const DWORD period = vr::VideoPeriodMs(speedExponent, vr::Mp4Quality(quality).fps);
    while (!stop) {
        const DWORD now = tickSource();
        if (now - videoTick >= period) {
            // A late frame is not made up.
            videoTick = now;
            CaptureVideoFrame();
        } else {
            ::Sleep(1);
        }
    }
}

// Each block holds a fixed length of sound, so a skipped one would shorten the track against the
// picture. With a period of 100, a tick of 1000 and a clock at 1350, three blocks follow without a
// sleep and the tick ends at 1300.
void CMP4File::AudioThread() {
    const DWORD period = vr::AudioPeriodMs(speedExponent);
    while (!stop) {
        if (tickSource() - audioTick >= period) {
            // The tick advances by the period, so a late thread catches up block by block.
            audioTick += period;
            if (!AppendAudioFrame())
                return;
        } else {
            ::Sleep(1);
        }
    }
}

void CMP4File::CaptureVideoFrame() {
    if (!recording)
        return;
    const DWORD size = media.Format().biSizeImage;
    // A frame that finds no memory or cannot be grabbed is left out, and the recording goes on
    // with the next one.
    std::unique_ptr<BYTE[]> bits(new (std::nothrow) BYTE[size]);
    if (!bits || !media.ScreenFrameGrab(bits.get(), size))
        return;
    recorder->AppendVideo(bits.get(), size, media.Format().biBitCount);
}

BOOL CMP4File::AppendAudioFrame() {
    // TRUE here means only that nothing failed; the loop ends by the stop flag.
    if (!recording)
        return TRUE;
    std::array<uint8_t, vr::kAudioBlockBytes> block = media.AudioBlockMix();
    if (recorder->AppendAudio(block.data(), static_cast<UINT>(block.size())))
        return TRUE;
    // Ends the video thread as well and makes QueueAudio drop further sound. The handles and the
    // bitmap stay until the owner calls Stop.
    stop = true;
    recording = false;
    // Posted, never sent: the stop that follows waits for this thread. Once per recording.
    if (!failureReported.exchange(true)) {
        AddLog(LOG_INFO, L"[CMP4File::AppendAudioFrame] WriteSample failed! (%x)\n", 0x80004005u);
        if (eventWindow)
            ::PostMessageW(eventWindow, WM_RECORD_EVENT, vr::kRecordWriteFailed, 0);
    }
    return FALSE;
}

void CMP4File::OnFileCreated() {
    classlib::ScopedLock lock(uploadLock);
    // The library is still writing the file, so the open must allow other writers or it would be
    // refused.
    reader.Reset(::CreateFileW(path.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!reader)
        AddLog(LOG_ERROR, L"[CMP4File::OnFileCreated] %s cannot be read (error %lu)", path.c_str(),
               ::GetLastError());
}

void CMP4File::OnDataWritten() {
    if (!owner)
        return;
    classlib::ScopedLock lock(uploadLock);
    SendNewData();
}

void CMP4File::OnFileClosed() {
    // Held through the last upload and the finish, so no chunk sent from another thread can come
    // between or after them.
    classlib::ScopedLock lock(uploadLock);
    if (owner)
        SendNewData();
    OnRecordFinished();
}

// Sends what the file has gained since the last step. The size is asked anew each time, and
// without a reader nothing is sent.
void CMP4File::SendNewData() {
    LARGE_INTEGER length{};
    if (!reader || !::GetFileSizeEx(reader.Get(), &length))
        return;
    upload.Step(
        static_cast<uint64_t>(length.QuadPart),
        [this](uint8_t *out, size_t wanted) -> size_t {
            // Reads go on from the handle's own position, which nothing else moves. A failed read
            // reports 0 bytes.
            DWORD got = 0;
            if (!::ReadFile(reader.Get(), out, static_cast<DWORD>(wanted), &got, nullptr))
                return 0;
            return got;
        },
        [this](const uint8_t *data, size_t n) { owner->SendMp4RecordData(data, static_cast<UINT>(n)); });
}

void CMP4File::OnRecordFinished() {
    // The reader must be closed first: the open below does not share reading, so Windows would
    // refuse it while another read handle exists.
    reader.Reset();
    classlib::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) {
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(vr::kFinishValueOffset);
        uint8_t bytes[4] = {};
        DWORD got = 0;
        DWORD value = 0;
        // The four bytes are put together lowest first: 10 27 00 00 in hex gives 0x2710, which is
        // 10000. A file too short for them leaves the value at 0, and the finish is still sent.
        if (::SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN) &&
            ::ReadFile(file.Get(), bytes, sizeof bytes, &got, nullptr) && got == sizeof bytes)
            value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<DWORD>(bytes[3]) << 24;
        // Closed before the delete at the end, which would fail while this handle is open, as it
        // was opened without delete sharing.
        file.Reset();
        if (owner)
            owner->SendServerMp4Finish(value);
    } else {
        AddLog(LOG_ERROR, L"[CMP4File::OnRecordFinished] %s cannot be reopened (error %lu): no finish sent",
               path.c_str(), ::GetLastError());
    }
    // Reached whether or not the file could be reopened, so the local copy goes even when no
    // finish was sent.
    if (!::DeleteFileW(path.c_str()))
        AddLog(LOG_ERROR, L"[CMP4File::OnRecordFinished] %s cannot be deleted (error %lu)", path.c_str(),
               ::GetLastError());
}
