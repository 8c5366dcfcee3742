/*
 * Captures window messages, media frames, voice packets and log text so that tests can examine
 * them afterwards. Payloads are copied on arrival, because the pointers delivered with them belong
 * to the sender. Window messages arrive through the window procedure, while frames and voice
 * packets sit behind mutexes and can be held at a gate until the test opens it. Voice packets and
 * their gate are shared by the whole process, not by one fixture.
 */
#include "NetFixture.h"

namespace nettest {

namespace {
constexpr wchar_t kClass[] = L"VelmoraNetTestWindow";
}

NotifyWindow::NotifyWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &NotifyWindow::Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    ::RegisterClassW(&wc); // a second registration fails harmlessly
    hwnd = ::CreateWindowExW(0, kClass, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                             nullptr);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// Clearing the user data first makes Proc treat messages sent during destruction as unowned, so
// nothing is recorded into a half-destroyed object.
NotifyWindow::~NotifyWindow() {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd);
    // Notices still posted to the window own their record.
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, WM_PACKET_SENT, WM_PACKET_SENT, PM_REMOVE))
        delete TakeSentNotice(msg.lParam);
}

LRESULT CALLBACK NotifyWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto *self = reinterpret_cast<NotifyWindow *>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    const bool ours = msg == WM_SOCKET_EVENT || msg == WM_LOBBY_MESSAGE || msg == WM_CONF_MESSAGE ||
                      msg == WM_BOARD_DATA || msg == WM_PACKET_SENT || msg == WM_NETWORK_STATE ||
                      msg == WM_RECORD_EVENT || msg == WM_COPYDATA;
    if (!self || !ours) {
        // The notice is owned by the message, so it must be freed even when nobody records it.
        if (msg == WM_PACKET_SENT)
            delete TakeSentNotice(lParam);
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    WindowMessage m;
    m.msg = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    if ((msg == WM_LOBBY_MESSAGE || msg == WM_CONF_MESSAGE) && lParam) {
        const auto *s = reinterpret_cast<const S_SERVERMSG *>(lParam);
        m.nExtra = s->nExtra;
        m.nLength = s->nLength;
        m.data.assign(s->pData, s->pData + s->nLength);
    } else if (msg == WM_BOARD_DATA) {
        const auto *b = reinterpret_cast<const S_BOARDDATA *>(lParam);
        m.data.assign(b->data, b->data + b->length);
    } else if (msg == WM_COPYDATA && lParam) {
        // Recorded by its code, with the bytes it carries.
        const auto *c = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        // The code moves into wParam so that Find and Count can match it like any other message
        // code; lParam is zeroed because the sender's structure is valid only during the call.
        m.wParam = c->dwData;
        m.lParam = 0;
        m.data.assign(static_cast<const BYTE *>(c->lpData), static_cast<const BYTE *>(c->lpData) + c->cbData);
    } else if (msg == WM_PACKET_SENT) {
        std::unique_ptr<PacketSentNotice> n(TakeSentNotice(lParam));
        m.data = n->body;
        m.dataBytes = n->dataBytes;
        m.extra = n->extra;
        m.lParam = 0;
    }
    // Stored before the callback runs, so onMessage can already find this message.
    self->messages.push_back(m);
    if (self->onMessage)
        self->onMessage(msg, wParam, lParam);
    return 0;
}

// Returns the oldest match, as a pointer into messages rather than a copy. A code of -1 matches
// any wParam.
const WindowMessage *NotifyWindow::Find(UINT msg, WPARAM code) const {
    for (const auto &m : messages)
        if (m.msg == msg && (code == static_cast<WPARAM>(-1) || m.wParam == code))
            return &m;
    return nullptr;
}

// With recorded wParam values 5, 5 and 7 for one message, code 5 gives 2 and code -1 gives 3.
size_t NotifyWindow::Count(UINT msg, WPARAM code) const {
    size_t n = 0;
    for (const auto &m : messages)
        n += m.msg == msg && (code == static_cast<WPARAM>(-1) || m.wParam == code);
    return n;
}

bool PumpUntil(const std::function<bool()> &condition, DWORD timeoutMs) {
    return testsupport::PumpUntil(condition, timeoutMs);
}

// Both events are manual-reset, so once opened the gate stays open and later passes go straight
// through.
CallbackGate::CallbackGate()
    : entered(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      opened(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

// Announces arrival before blocking, and waits without a timeout: a gate that is never opened
// hangs the calling thread.
void CallbackGate::Pass() {
    ::SetEvent(entered.Get());
    ::WaitForSingleObject(opened.Get(), INFINITE);
}

bool CallbackGate::WaitEntered(DWORD timeoutMs) const {
    return ::WaitForSingleObject(entered.Get(), timeoutMs) == WAIT_OBJECT_0;
}

void CallbackGate::Open() {
    ::SetEvent(opened.Get());
}

BOOL FakeHost::Record(int route, WORD code, MediaPacketView *view) {
    // Waits before taking the lock, so Frames stays callable while a frame is held.
    if (CallbackGate *gate = frameGate)
        gate->Pass();
    std::lock_guard<std::mutex> g(lock);
    frames.push_back({route, code, view->source, std::vector<BYTE>(view->data, view->data + view->length)});
    return route == 0 ? 1 : 0;
}

std::vector<MediaFrame> FakeHost::Frames() {
    std::lock_guard<std::mutex> g(lock);
    return frames;
}

namespace {
std::mutex voiceLock;
std::vector<VoicePacket> voicePackets;
std::atomic<CallbackGate *> voiceGate{nullptr};
} // namespace

void SetVoiceGate(CallbackGate *gate) {
    voiceGate = gate;
}

// Auto-reset, so several packets arriving before a wait leave just one signal; drain them all with
// TakeVoice after waking.
HANDLE VoiceEvent() {
    static HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return event;
}

void VoiceCallback(WORD code, MediaPacketView *view) {
    // One atomic read serves both the test and the call, so a concurrent SetVoiceGate cannot turn
    // the pointer null in between.
    if (CallbackGate *gate = voiceGate)
        gate->Pass();
    {
        std::lock_guard<std::mutex> g(voiceLock);
        voicePackets.push_back({code, view->source, std::vector<BYTE>(view->data, view->data + view->length),
                                ::GetCurrentThreadId()});
    }
    ::SetEvent(VoiceEvent());
}

std::vector<VoicePacket> TakeVoice() {
    std::lock_guard<std::mutex> g(voiceLock);
    std::vector<VoicePacket> out;
    // Swapping empties the shared list under the lock, so each packet is handed out once.
    out.swap(voicePackets);
    return out;
}

namespace {
SYSTEMTIME FixedDay() {
    // The third field is the weekday and the fourth the day of the month, so 4 is Thursday and 17
    // is the day that appears in the log file name read by Text.
    return SYSTEMTIME{2026, 12, 4, 17, 9, 5, 3, 7};
}
} // namespace

LogCapture::LogCapture()
    : log(std::make_unique<ClientLog>(folder.Path(), &FixedDay)), previous(g_pClientLog) {
    log->Start(L"nettest", L"INFO|ERROR|DEBUG");
    g_pClientLog = log.get();
}

LogCapture::~LogCapture() {
    // The global pointer is restored before the log stops and is freed, so captures must be
    // destroyed in reverse order of creation.
    g_pClientLog = previous;
    log->Stop();
}

std::string LogCapture::Text() const {
    return testsupport::ReadFileBytes(folder.File(L"Log\\nettest_20261217.log"));
}

bool LogCapture::WaitFor(const std::string &what, DWORD timeoutMs) const {
    // The file is read again at each check, so text written after the wait began is also found.
    return PumpUntil([&] { return Text().find(what) != std::string::npos; }, timeoutMs);
}

} // namespace nettest
