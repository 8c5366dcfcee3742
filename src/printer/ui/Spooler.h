// Everything the printer interface library asks of the print spooler and of the machine it runs
// on, behind one interface: printers, printer data and jobs (winspool), the private escape to the
// graphics library (gdi32), the message to the user at the console, the program the library runs
// in and the screen. The delivered library talks to the real ones (CWinSpooler); its test copy
// takes a stand-in through one more export.
// Called from every spooler thread and from the job-deletion thread: implementations are
// thread-safe. The library never deletes one (it outlives the library's use of it).
#pragma once

#include <windows.h>

namespace vip {

// How long a hand-over waits for the client to connect and for its write to complete, and how
// long the deletion of a job that could not be handed over waits between its tries.
struct HandOverWaits {
    DWORD connectMs;
    DWORD writeMs;
    DWORD deleteRetryMs;
};

class ISpooler {
public:
    // OpenPrinterW with that access (0: the caller's default access); nullptr when it fails.
    virtual HANDLE Open(const wchar_t *name, ACCESS_MASK access) = 0;
    // OpenPrinterA with the caller's default access; nullptr when it fails.
    virtual HANDLE OpenAnsi(const char *name) = 0;
    virtual void Close(HANDLE printer) = 0;
    // GetPrinterW, SetPrinterW (no command), EnumPrintersW.
    virtual BOOL QueryPrinter(HANDLE printer, DWORD level, BYTE *buffer, DWORD bytes, DWORD *needed) = 0;
    virtual BOOL UpdatePrinter(HANDLE printer, DWORD level, BYTE *info) = 0;
    virtual BOOL ListPrinters(DWORD flags, DWORD level, BYTE *buffer, DWORD bytes, DWORD *needed,
                              DWORD *returned) = 0;
    // GetPrinterDataW and GetPrinterDataA: a Win32 error code.
    virtual DWORD QueryPrinterData(HANDLE printer, const wchar_t *value, BYTE *buffer, DWORD bytes,
                                   DWORD *needed) = 0;
    virtual DWORD QueryPrinterDataAnsi(HANDLE printer, const char *value, BYTE *buffer, DWORD bytes,
                                       DWORD *needed) = 0;
    // GetJobA, and SetJobA with JOB_CONTROL_DELETE.
    virtual BOOL QueryJobAnsi(HANDLE printer, DWORD jobId, DWORD level, BYTE *buffer, DWORD bytes,
                              DWORD *needed) = 0;
    virtual BOOL DeleteJob(HANDLE printer, DWORD jobId) = 0;
    // ExtEscape on the job's device context.
    virtual int Escape(HDC dc, int escape, int inBytes, const char *in, int outBytes, char *out) = 0;
    // An error box for the user at the console (the spooler has no desktop of its own).
    virtual void ShowConsoleMessage(const wchar_t *title, const wchar_t *text) = 0;
    // The running program's executable path, as GetModuleFileNameW answers.
    virtual DWORD ProcessImagePath(wchar_t *buffer, DWORD units) = 0;
    // The primary screen's size in pixels.
    virtual SIZE PrimaryScreenSize() = 0;
    virtual HandOverWaits Waits() = 0;

protected:
    ~ISpooler() = default;
};

} // namespace vip
