/*
 * Creates a hidden popup window, puts its own procedure in front of the class's, and keeps each
 * channel message that arrives, so a test can look at them afterwards. The object's address in the
 * window's user data leads the static procedure back to its lists, so the object must stay in one
 * place while the window lives. Posted notices arrive only while the owning thread dispatches
 * messages, as Pump and WaitFor do; a record sent from that same thread is stored before the send
 * returns.
 */
#include "WebPageWindow.h"

#include "TestSupport.h"

namespace testsupport {

namespace {
constexpr wchar_t kClassName[] = L"VelmoraTestWebPage";
} // namespace

WebPageWindow::WebPageWindow() : WebPageWindow(nullptr) {}

WebPageWindow::WebPageWindow(const wchar_t *dialogTitle) {
    RegisterPlainWindowClass(kClassName);
    window =
        ::CreateWindowExW(0, dialogTitle ? L"#32770" : kClassName, dialogTitle ? dialogTitle : L"web page",
                          WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // The user data goes in before the procedure is swapped, so the first message WindowProc gets
    // already finds its object.
    if (window) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        previous = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
            window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WebPageWindow::WindowProc)));
    }
}

WebPageWindow::~WebPageWindow() {
    // With the user data cleared, messages sent during destruction go straight to DefWindowProcW
    // and no longer reach the object.
    if (window) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        ::DestroyWindow(window);
    }
}

LRESULT CALLBACK WebPageWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto *self = reinterpret_cast<WebPageWindow *>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) {
        if (message == kWebNotify || message == kWebEvent) {
            self->notices.push_back({message, wParam, lParam});
            return 0;
        }
        if (message == WM_COPYDATA) {
            const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
            std::wstring text;
            // The division drops an odd last byte: 5 bytes give 2 characters. Without data the
            // text stays empty, while `bytes` still keeps the size the sender claimed.
            if (data->lpData)
                text.assign(static_cast<const wchar_t *>(data->lpData), data->cbData / sizeof(wchar_t));
            self->records.push_back({data->dwData, text, data->cbData, reinterpret_cast<HWND>(wParam)});
            return TRUE;
        }
        if (self->previous)
            return ::CallWindowProcW(self->previous, hwnd, message, wParam, lParam);
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

bool WebPageWindow::RegisterWith(HWND client) const {
    return PostCommand(client, kRegister, reinterpret_cast<LPARAM>(window));
}

bool WebPageWindow::UnregisterFrom(HWND client) const {
    return PostCommand(client, kUnregister, reinterpret_cast<LPARAM>(window));
}

bool WebPageWindow::PostCommand(HWND client, UINT code, LPARAM value) const {
    return ::PostMessageW(client, kWebEvent, code, value) != FALSE;
}

LRESULT WebPageWindow::SendCommand(HWND client, ULONG_PTR code, const std::wstring &text) const {
    COPYDATASTRUCT data = {};
    data.dwData = code;
    data.cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t *>(text.data());
    // The send blocks until the client has answered, so the local structure and the text outlive
    // their use.
    return ::SendMessageW(client, WM_COPYDATA, reinterpret_cast<WPARAM>(window),
                          reinterpret_cast<LPARAM>(&data));
}

void WebPageWindow::Pump(DWORD milliseconds) {
    // A condition that never holds makes the wait last its full time.
    WaitFor([] { return false; }, milliseconds);
}

bool WebPageWindow::WaitFor(const std::function<bool()> &condition, DWORD timeoutMs) {
    return testsupport::PumpUntil(condition, timeoutMs, answerPeriodMs);
}

size_t WebPageWindow::CountNotices(UINT message, WPARAM code) const {
    size_t n = 0;
    for (const Notice &notice : notices)
        n += notice.message == message && notice.code == code;
    return n;
}

size_t WebPageWindow::CountRecords(ULONG_PTR code) const {
    size_t n = 0;
    for (const Record &record : records)
        n += record.code == code;
    return n;
}

void WebPageWindow::Clear() {
    notices.clear();
    records.clear();
}

} // namespace testsupport
