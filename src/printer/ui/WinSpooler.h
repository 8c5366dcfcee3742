// The real spooler and machine behind ISpooler: winspool, gdi32, user32 and the terminal
// services' message to the console session. Stateless: one object serves every thread.
#pragma once

#include "printer/ui/Spooler.h"

namespace vip {

class CWinSpooler final : public ISpooler {
public:
    // Being constexpr, it lets the library's static object be initialised at compile time, so the
    // object is ready before DllMain hands out its address.
    constexpr CWinSpooler() = default;

    // Both open methods return nullptr on failure, and a handle they do return must go back
    // through Close.
    HANDLE Open(const wchar_t *name, ACCESS_MASK access) override;
    HANDLE OpenAnsi(const char *name) override;
    void Close(HANDLE printer) override;
    BOOL QueryPrinter(HANDLE printer, DWORD level, BYTE *buffer, DWORD bytes, DWORD *needed) override;
    BOOL UpdatePrinter(HANDLE printer, DWORD level, BYTE *info) override;
    BOOL ListPrinters(DWORD flags, DWORD level, BYTE *buffer, DWORD bytes, DWORD *needed,
                      DWORD *returned) override;
    // The two data queries return a Win32 error code, where 0 is success. The BOOL queries around
    // them mean the opposite by 0, so the results cannot be tested alike.
    DWORD QueryPrinterData(HANDLE printer, const wchar_t *value, BYTE *buffer, DWORD bytes,
                           DWORD *needed) override;
    DWORD QueryPrinterDataAnsi(HANDLE printer, const char *value, BYTE *buffer, DWORD bytes,
                               DWORD *needed) override;
    BOOL QueryJobAnsi(HANDLE printer, DWORD jobId, DWORD level, BYTE *buffer, DWORD bytes,
                      DWORD *needed) override;
    BOOL DeleteJob(HANDLE printer, DWORD jobId) override;
    int Escape(HDC dc, int escape, int inBytes, const char *in, int outBytes, char *out) override;
    // May block until the user answers on systems before Vista.
    void ShowConsoleMessage(const wchar_t *title, const wchar_t *text) override;
    DWORD ProcessImagePath(wchar_t *buffer, DWORD units) override;
    SIZE PrimaryScreenSize() override;
    HandOverWaits Waits() override;
};

} // namespace vip
