// CMP4File: a video of the conference into an MP4 file through the outside recorder library:
// screen frames and the mix of the voices, each paced by a polling thread of its own. A local
// recording leaves the file where the user chose; while the server's MP4 recording runs, the
// recorder hands itself to the library as its callback and streams the growing file to the
// server (506 chunks), then sends the finish (503 with the file's u32 at byte 36) and deletes
// the file. Created, started, stopped and destroyed on the user-interface thread (the record
// keeper); QueueAudio comes on the voice engine's thread; the callbacks come on whichever thread
// the library writes on, and the upload they drive takes its own lock.
#pragma once

#include "classlib/Lock.h"
#include "classlib/Unique.h"
#include "record/BLMP4Recorder.h"
#include "record/RecorderMedia.h"

#include <windows.h>

#include <atomic>
#include <string>

// What the recorder needs of its owner, the main window's session: whether the server's MP4
// recording runs (or was asked for), and the two server calls of the upload. The sends may come
// on a library thread.
class IMp4RecordOwner {
public:
    virtual BOOL IsServerMp4Recording() = 0;
    virtual void SendMp4RecordData(const BYTE *data, UINT length) = 0;
    virtual void SendServerMp4Finish(DWORD value) = 0;

protected:
    ~IMp4RecordOwner() = default;
};

class CMP4File final : private IBLMP4RecorderCB {
public:
    explicit CMP4File(IMp4RecordOwner *owner);
    ~CMP4File();
    CMP4File(const CMP4File &) = delete;
    CMP4File &operator=(const CMP4File &) = delete;

    // The capture area and pacing as the record keeper gives them; the event window receives
    // WM_RECORD_EVENT 4033 (posted, once) when writing fails. FALSE when the library cannot be
    // loaded or the file not opened: then no thread runs.
    BOOL Start(LPCWSTR path, HWND captureWindow, HWND eventWindow, int quality, int width, int height, int x,
               int y, WORD mode, int speedExponent);
    void QueueAudio(WORD channel, const void *pcm, UINT length);
    // Ends both threads and empties the queues; harmless when idle or stopped.
    void Stop();
    BOOL IsRecording() const { return recording ? TRUE : FALSE; }
    // The clock the threads pace by (GetTickCount otherwise); set before Start.
    using TickSource = DWORD(WINAPI *)();
    void SetTickSource(TickSource source) { tickSource = source ? source : &::GetTickCount; }

private:
    void OnRecorderNotify(DWORD, DWORD) override {}
    void OnFileCreated() override;
    void OnDataWritten() override;
    void OnDataFlushed() override { OnDataWritten(); }
    void OnFileClosed() override;

    static unsigned __stdcall VideoThreadProc(void *self);
    static unsigned __stdcall AudioThreadProc(void *self);
    void VideoThread();
    void AudioThread();
    void CaptureVideoFrame();
    BOOL AppendAudioFrame();
    void SendNewData();
    void OnRecordFinished();

    IMp4RecordOwner *owner;
    std::atomic<bool> stop{false};
    std::atomic<bool> recording{false};
    std::atomic<bool> failureReported{false};
    DWORD videoTick = 0, audioTick = 0;
    int speedExponent = 0;
    int quality = 0;
    HWND eventWindow = nullptr;
    std::wstring path;
    TickSource tickSource = &::GetTickCount;
    bool comInitialized = false;
    classlib::UniqueHandle videoThread, audioThread;
    CRecorderMedia media;
    CBLObjectPtr<IBLMP4Recorder> recorder;
    bool opened = false;
    // The upload: the reader follows the growing file; steps never overlap.
    classlib::CriticalSection uploadLock;
    classlib::UniqueHandle reader;
    wire::videorec::UploadCursor upload;
};
