// A stand-in of the print spooler and the machine for the printer interface library's test copy:
// printers, their data and jobs in memory, the private escape answered by a function the test
// sets, and a record of what the library did (messages shown, printers changed, jobs deleted).
// Thread-safe: the library calls it from the spooler threads of a test and from its
// job-deletion thread.
#pragma once

#include "printer/ui/Spooler.h"

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace printertest {

class FakeSpooler final : public vip::ISpooler {
public:
    struct Printer {
        std::wstring name;
        std::wstring driver;
        DWORD attributes = 0;
        std::vector<BYTE> devMode;        // the printer's own device mode (level 2)
        std::vector<BYTE> storedSettings; // printer data "PrinterSettings"; empty: none
    };
    struct Job {
        DWORD id = 0;
        std::string printerName;
        std::string document;
        std::string user;
    };
    struct Message {
        std::wstring title;
        std::wstring text;
    };
    struct PrinterUpdate {
        std::wstring printer;
        DWORD attributes = 0;
        ACCESS_MASK openedWith = 0;
        bool securityLeftOut = false;
    };
    using EscapeFn = std::function<int(HDC dc, int escape, int outBytes, char *out)>;

    // Set up before the library runs.
    void InstallPrinter(const Printer &printer);
    void QueueJob(const Job &job);
    void SetEscape(EscapeFn answer);
    // An escape answered with this job id and page count for every device context.
    void AnswerJobInfo(DWORD jobId, DWORD pages);
    void SetProcessPath(const std::wstring &path);
    void SetScreen(SIZE size);
    void SetWaits(vip::HandOverWaits waits);
    void SetSpoolFolder(const std::string &folder);

    // What the library did.
    std::vector<Message> Messages() const;
    std::vector<DWORD> DeletedJobs() const;
    std::vector<PrinterUpdate> Updates() const;
    bool HasJob(DWORD id) const;
    DWORD AttributesOf(const std::wstring &printer) const;
    int EscapeCalls() const;
    // Printers opened by name in ANSI (as the job deletion does) and not yet closed.
    int OpenAnsiHandles() const;

    HANDLE Open(const wchar_t *name, ACCESS_MASK access) override;
    HANDLE OpenAnsi(const char *name) override;
    void Close(HANDLE printer) override;
    BOOL QueryPrinter(HANDLE printer, DWORD level, BYTE *buffer, DWORD bytes, DWORD *needed) override;
    BOOL UpdatePrinter(HANDLE printer, DWORD level, BYTE *info) override;
    BOOL ListPrinters(DWORD flags, DWORD level, BYTE *buffer, DWORD bytes, DWORD *needed,
                      DWORD *returned) override;
    DWORD QueryPrinterData(HANDLE printer, const wchar_t *value, BYTE *buffer, DWORD bytes,
                           DWORD *needed) override;
    DWORD QueryPrinterDataAnsi(HANDLE printer, const char *value, BYTE *buffer, DWORD bytes,
                               DWORD *needed) override;
    BOOL QueryJobAnsi(HANDLE printer, DWORD jobId, DWORD level, BYTE *buffer, DWORD bytes,
                      DWORD *needed) override;
    BOOL DeleteJob(HANDLE printer, DWORD jobId) override;
    int Escape(HDC dc, int escape, int inBytes, const char *in, int outBytes, char *out) override;
    void ShowConsoleMessage(const wchar_t *title, const wchar_t *text) override;
    DWORD ProcessImagePath(wchar_t *buffer, DWORD units) override;
    SIZE PrimaryScreenSize() override;
    vip::HandOverWaits Waits() override;

private:
    // An open handle: the printer's index and the access it was opened with.
    struct OpenHandle {
        size_t printer;
        ACCESS_MASK access;
        bool ansi;
        bool closed;
    };
    const OpenHandle *HandleOf(HANDLE handle) const;
    HANDLE OpenLocked(const wchar_t *name, ACCESS_MASK access, bool ansi);

    mutable std::mutex mutex;
    std::vector<Printer> printers;
    std::vector<Job> jobs;
    std::vector<OpenHandle> handles;
    EscapeFn escape;
    std::wstring processPath = L"C:\\Windows\\System32\\spoolsv.exe";
    SIZE screen = {1024, 768};
    vip::HandOverWaits waits = {5000, 1000, 200};
    std::string spoolFolder = "C:\\Windows\\System32\\spool\\PRINTERS";
    std::vector<Message> messages;
    std::vector<DWORD> deletedJobs;
    std::vector<PrinterUpdate> updates;
    int escapeCalls = 0;
};

} // namespace printertest
