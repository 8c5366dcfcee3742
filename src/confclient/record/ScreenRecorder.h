// CScreenRecorder: a video of the conference into a local WMV file through the Windows Media
// Format writer, paced by two multimedia timers (frames, 40 ms sound blocks) and stamped with
// conference time. It shares the frame grab and the voice mix with the MP4 recorder, and never
// uploads anything. Created, started, stopped and destroyed on the user-interface thread; the
// timer callbacks run on the multimedia timer thread; QueueAudio on the voice engine's thread.
// The writer comes from "wmvcore.dll" of the system folder at run time (there is no import
// library for it here), behind a seam that tests fill with fakes.
#pragma once

#include "classlib/ComPtr.h"
#include "classlib/Lock.h"
#include "record/RecorderMedia.h"

#include <windows.h>
#include <wmsdkidl.h>

#include <atomic>

// The video stream's key-frame spacing and quality; the platform header lacks this interface.
// {96406BCF-2B2B-11D3-B36B-00C04F6108FF}
struct IWMVideoMediaPropsDecl : public IWMMediaProps {
    virtual HRESULT STDMETHODCALLTYPE GetMaxKeyFrameSpacing(LONGLONG *spacing) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMaxKeyFrameSpacing(LONGLONG spacing) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetQuality(DWORD *quality) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetQuality(DWORD quality) = 0;
};
extern const IID kIID_IWMVideoMediaProps;

// The two entry points of the Windows Media Format runtime.
struct WmfEntryPoints {
    HRESULT(WINAPI *createProfileManager)(IWMProfileManager **manager) = nullptr;
    HRESULT(WINAPI *createWriter)(IUnknown *reserved, IWMWriter **writer) = nullptr;
};

class CScreenRecorder {
public:
    CScreenRecorder();
    ~CScreenRecorder();
    CScreenRecorder(const CScreenRecorder &) = delete;
    CScreenRecorder &operator=(const CScreenRecorder &) = delete;

    // Same arguments as the MP4 recorder's. FALSE, logged with the step and its HRESULT, when
    // the profile, the inputs, the output name or the begin fail: then no timer runs.
    BOOL Start(LPCWSTR path, HWND captureWindow, HWND eventWindow, int quality, int width, int height, int x,
               int y, WORD mode, int speedExponent);
    void QueueAudio(WORD channel, const void *pcm, UINT length);
    // Kills the timers and waits out their callbacks, then finishes the file and lets the writer
    // go. Safe to call again, and while a failing timer callback reports.
    void Stop();
    BOOL IsRecording() const { return recording && !failed ? TRUE : FALSE; }

    // Seams for tests: the runtime's entry points (null: the system's) and the clock.
    static void SetEntryPointsForTests(const WmfEntryPoints *entryPoints);
    using TickSource = DWORD(WINAPI *)();
    void SetTickSource(TickSource source) { tickSource = source ? source : &::GetTickCount; }

private:
    HRESULT BuildRecordProfile(const char *&step);
    HRESULT ConfigureInputs(const char *&step);
    static void CALLBACK VideoTimerProc(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    static void CALLBACK AudioTimerProc(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    void GrabScreenFrame();
    void WriteQueuedSamples();
    BOOL WriteSample(DWORD input, const BYTE *data, DWORD size);
    void Fail(const wchar_t *what, HRESULT hr);
    QWORD StampNow() const;

    std::atomic<bool> recording{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> stopped{false};
    std::atomic<int> callbacksRunning{0};
    std::atomic<UINT> videoTimer{0}, audioTimer{0};
    classlib::CriticalSection stopLock;
    int quality = 0;
    int speedExponent = 0;
    DWORD startTick = 0;
    HWND eventWindow = nullptr;
    TickSource tickSource = &::GetTickCount;
    bool comInitialized = false;
    CRecorderMedia media;
    classlib::ComPtr<IWMWriter> writer;
};
