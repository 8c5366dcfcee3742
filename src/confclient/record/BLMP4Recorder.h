// The MP4 recorder library "BLLibrary10U.dll" as the client calls it: the recorder object its
// export "GetMP4Recorder" makes, and the callback the client hands it for a recording that is
// streamed while it grows. The virtual slots are in the library's order; the stand-in library
// builds against this same header, so both sides agree on the tables.
#pragma once

#include "library/BLCUtil.h"

#include <windows.h>

// Calls of the library into the client. Slot 1 is a notification the client ignores; slots 3
// and 4 are both "bytes were written"; each comes after the bytes are on disk.
class IBLMP4RecorderCB {
public:
    virtual void OnRecorderNotify(DWORD code, DWORD value) = 0;
    virtual void OnFileCreated() = 0;
    virtual void OnDataWritten() = 0;
    virtual void OnDataFlushed() = 0;
    virtual void OnFileClosed() = 0;

protected:
    ~IBLMP4RecorderCB() = default;
};

// After the three slots of IBLObject.
class IBLMP4Recorder : public IBLObject {
public:
    // Opens `path` for a recording of bottom-up frames of the capture size, scaled to the output
    // size, and 16-bit mono sound. `callback` (or null) is called until Close returns.
    virtual BOOL Open(LPCWSTR path, int captureWidth, int captureHeight, int outputWidth, int outputHeight,
                      int kbps, int audioKbps, int fps, int audioRate, IBLMP4RecorderCB *callback) = 0;
    virtual void AppendVideo(BYTE *bits, UINT size, UINT bitCount) = 0;
    virtual BOOL AppendAudio(BYTE *pcm, UINT size) = 0;
    // Finishes the file; OnFileClosed has been called when it returns.
    virtual void Close() = 0;
};

constexpr wchar_t kMp4RecorderLibrary[] = L"BLLibrary10U.dll";
constexpr wchar_t kMp4RecorderExport[] = L"GetMP4Recorder";
