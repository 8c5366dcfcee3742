// Test equipment, not product: the MP4 recorder library "BLLibrary10U.dll" (see README.md).
#include "record/BLMP4Recorder.h"
#include "record/mp4wire/GrowingMp4.h"

#include <windows.h>

#include <cwchar>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Writes a growing MP4 file on request: Open creates the file and writes the head, AppendVideo and
// AppendAudio each add one box at the end, and Close flushes and closes it. The box bytes come
// from wire::growingmp4, and Write puts them in the file. Progress goes to the callback given to
// Open. One critical section guards the file handle, callback and counters. Failures pass through
// Fail, which keeps a code and text for the caller to fetch.
constexpr HRESULT kNotOpen = static_cast<HRESULT>(0xA0020001);
constexpr HRESULT kCannotCreate = static_cast<HRESULT>(0xA0020002);
constexpr HRESULT kWriteFailed = static_cast<HRESULT>(0xA0020003);
constexpr HRESULT kAskedToFail = static_cast<HRESULT>(0xA0020004);

class Recorder final : public IBLMP4Recorder {
public:
    Recorder() { ::InitializeCriticalSection(&lock); }

    // The destructor is private, so this is how callers free the object. A file still open is
    // closed first, and OnFileClosed fires during the delete.
    void Destroy() override { delete this; }
    HRESULT GetLastErrorCode() override { return error; }
    // The pointer refers to errorText, so it lasts only until the next failure or Destroy. A later
    // success does not clear the error.
    const wchar_t *GetLastErrorText() override { return errorText.empty() ? nullptr : errorText.c_str(); }

    BOOL Open(LPCWSTR path, int captureWidth, int captureHeight, int, int, int, int, int, int,
              IBLMP4RecorderCB *cb) override {
        Guard g(lock);
        if (file != INVALID_HANDLE_VALUE || !path)
            return Fail(kCannotCreate, L"already open or no path");
        // The sharing flags let other processes read, rename or delete the file while it grows.
        // CREATE_ALWAYS empties an existing file.
        file = ::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return Fail(kCannotCreate, L"the file cannot be created");
        width = static_cast<uint32_t>(captureWidth);
        height = static_cast<uint32_t>(captureHeight);
        wchar_t limit[16] = {};
        if (::GetEnvironmentVariableW(L"BLMP4_STANDIN_FAIL_AUDIO_AFTER", limit, 16) > 0)
            failAfter = std::wcstol(limit, nullptr, 10);
        callback = cb;
        // The set top bit keeps the id from ever being zero: tick count 0x0001E240 gives
        // 0x8001E240.
        const uint32_t id = ::GetTickCount() | 0x80000000u;
        if (!Write(wire::growingmp4::Head(id, static_cast<uint16_t>(width), static_cast<uint16_t>(height))))
            return FALSE;
        if (callback) {
            callback->OnRecorderNotify(0, 0);
            callback->OnFileCreated();
            callback->OnDataWritten();
        }
        return TRUE;
    }

    // Nothing is returned, so a failed write shows only in the stored error; a closed file or null
    // bits is skipped without one.
    void AppendVideo(BYTE *bits, UINT size, UINT bitCount) override {
        Guard g(lock);
        if (file == INVALID_HANDLE_VALUE || !bits)
            return;
        if (Write(wire::growingmp4::VideoBox(width, height, bitCount, bits, size)) && callback)
            callback->OnDataWritten();
    }

    BOOL AppendAudio(BYTE *pcm, UINT size) override {
        Guard g(lock);
        if (file == INVALID_HANDLE_VALUE)
            return Fail(kNotOpen, L"not open");
        // With a limit of 2, blocks 0 and 1 are written and the third call fails; -1 turns this
        // off.
        if (failAfter >= 0 && audioBlocks >= failAfter)
            return Fail(kAskedToFail, L"asked to fail");
        if (!Write(wire::growingmp4::AudioBox(pcm, size)))
            return FALSE;
        ++audioBlocks;
        if (callback)
            callback->OnDataFlushed();
        return TRUE;
    }

    void Close() override {
        IBLMP4RecorderCB *cb = nullptr;
        {
            Guard g(lock);
            if (file == INVALID_HANDLE_VALUE)
                return;
            ::FlushFileBuffers(file);
            ::CloseHandle(file);
            file = INVALID_HANDLE_VALUE;
            cb = callback;
            // Clearing the handle and callback under the lock makes a second Close return early,
            // so OnFileClosed fires once per opened file, after the lock is released.
            callback = nullptr;
        }
        if (cb)
            cb->OnFileClosed();
    }

private:
    struct Guard {
        explicit Guard(CRITICAL_SECTION &s) : s(s) { ::EnterCriticalSection(&s); }
        ~Guard() { ::LeaveCriticalSection(&s); }
        CRITICAL_SECTION &s;
    };

    ~Recorder() override {
        Close();
        ::DeleteCriticalSection(&lock);
    }

    BOOL Fail(HRESULT code, const wchar_t *text) {
        error = code;
        errorText = text;
        return FALSE;
    }

    // Call with the lock held and the file open. A short write counts as a failure too.
    bool Write(const std::vector<uint8_t> &bytes) {
        DWORD done = 0;
        if (!::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) ||
            done != bytes.size()) {
            Fail(kWriteFailed, L"write failed");
            return false;
        }
        return true;
    }

    CRITICAL_SECTION lock;
    HANDLE file = INVALID_HANDLE_VALUE;
    IBLMP4RecorderCB *callback = nullptr;
    uint32_t width = 0, height = 0;
    long failAfter = -1;
    long audioBlocks = 0;
    HRESULT error = S_OK;
    std::wstring errorText;
};

} // namespace

extern "C" __declspec(dllexport) IBLObject *GetMP4Recorder() {
    return new Recorder();
}
