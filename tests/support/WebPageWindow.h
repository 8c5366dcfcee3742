// The web page's side of the client's command channel, for tests: a hidden window that
// registers with the client as the web control does (WM_USER+337 code 424 with its handle),
// sends copy-data and WM_USER+337 commands, and records every notice (WM_USER+335 and
// WM_USER+337) and copy-data record it receives. Lives on the thread that creates it; call
// Pump or WaitFor on that thread so posted notices and sent records arrive.
// Made with a title, it is a dialog-class ("#32770") window with that title instead, as the
// client's main window looks to the web control: a fake client that records what the control
// sends it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class WebPageWindow {
public:
    static constexpr UINT kWebNotify = WM_USER + 335;
    static constexpr UINT kWebEvent = WM_USER + 337;
    static constexpr UINT kRegister = 424;
    static constexpr UINT kUnregister = 1006;

    struct Notice {
        UINT message; // kWebNotify or kWebEvent
        WPARAM code;
        LPARAM value;
    };
    struct Record {
        ULONG_PTR code;
        std::wstring text;
        DWORD bytes;
        HWND sender = nullptr; // the window the sender named (wParam)
    };

    WebPageWindow();
    explicit WebPageWindow(const wchar_t *dialogTitle);
    ~WebPageWindow();
    WebPageWindow(const WebPageWindow &) = delete;
    WebPageWindow &operator=(const WebPageWindow &) = delete;

    HWND Handle() const { return window; }
    // Posts code 424 (register) or 1006 (unregister) with this window's handle to the client.
    bool RegisterWith(HWND client) const;
    bool UnregisterFrom(HWND client) const;
    // A WM_USER+337 command with a value, posted as the web control does.
    bool PostCommand(HWND client, UINT code, LPARAM value) const;
    // A copy-data command: UTF-16 without terminator, as the web control sends it.
    LRESULT SendCommand(HWND client, ULONG_PTR code, const std::wstring &text) const;

    // Handles this thread's messages for the given time.
    void Pump(DWORD milliseconds);
    // Pumps until the condition holds or the time runs out.
    bool WaitFor(const std::function<bool()> &condition, DWORD timeoutMs);
    // A slow page: Pump and WaitFor handle the thread's messages only once every period, so
    // the client's records wait that long for their answer; 0 (the default) answers at once.
    void SetAnswerPeriod(DWORD milliseconds) { answerPeriodMs = milliseconds; }

    // Notices and records received, in arrival order; Clear forgets them.
    const std::vector<Notice> &Notices() const { return notices; }
    const std::vector<Record> &Records() const { return records; }
    size_t CountNotices(UINT message, WPARAM code) const;
    size_t CountRecords(ULONG_PTR code) const;
    void Clear();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window = nullptr;
    DWORD answerPeriodMs = 0;
    WNDPROC previous = nullptr; // the class's own procedure
    std::vector<Notice> notices;
    std::vector<Record> records;
};

} // namespace testsupport
