// Stand-in of the voice engine library (VOBrenlo.dll), test equipment. It exports the engine class
// the client derives from and behaves just enough for the client's voice code to run:
// - InitVoice succeeds, or fails with the code named by the environment variable
//   VOBRENLO_INIT_ERROR (100000, 100001 or 100002) left as the thread's last error.
// - TalkStart runs a thread that, every 40 ms, hands one opaque packet to OnVoiceEncoded
//   ("VOBR", u16 user index, u32 sequence, 26 pattern bytes), reports the user's level (60) and,
//   while m_bRecordAudio is set, gives a 1280-byte PCM block to OnRecordAudio.
// - OnRecvVoice counts packets per sender (the user index a stand-in packet carries); a play
//   thread reports a level (50) for every sender heard since its last 40 ms turn and, while
//   recording, one 1280-byte block for it.
// Every call is journaled, one line each, to the file VOBRENLO_JOURNAL names, or else to
// "VOBrenlo.journal" beside the library.
#include "media/VoiceClient.h"

#include <process.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

HMODULE g_module = nullptr;
CRITICAL_SECTION g_journalLock;

constexpr DWORD kTickMs = 40;
constexpr UINT kPcmBlock = 1280;
constexpr int kOwnLevel = 60;
constexpr int kHeardLevel = 50;
constexpr int kPacketSize = 36;

std::wstring JournalPath() {
    wchar_t path[MAX_PATH] = {};
    DWORD n = ::GetEnvironmentVariableW(L"VOBRENLO_JOURNAL", path, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
        return path;
    n = ::GetModuleFileNameW(g_module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    std::wstring p(path, n);
    const size_t slash = p.find_last_of(L"\\/");
    return (slash == std::wstring::npos ? std::wstring() : p.substr(0, slash + 1)) + L"VOBrenlo.journal";
}

void Journal(const char *format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line - 2, format, args);
    va_end(args);
    if (n < 0)
        return;
    if (n > static_cast<int>(sizeof line) - 3)
        n = static_cast<int>(sizeof line) - 3;
    line[n++] = '\r';
    line[n++] = '\n';
    const std::wstring path = JournalPath();
    if (path.empty())
        return;
    ::EnterCriticalSection(&g_journalLock);
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        ::WriteFile(file, line, static_cast<DWORD>(n), &written, nullptr);
        ::CloseHandle(file);
    }
    ::LeaveCriticalSection(&g_journalLock);
}

// A thread that runs a turn every 40 ms until its stop event is set.
class TickThread {
public:
    using Turn = void (*)(void *context);
    TickThread() = default;
    TickThread(const TickThread &) = delete;
    TickThread &operator=(const TickThread &) = delete;
    ~TickThread() { Stop(); }

    bool Start(Turn t, void *c) {
        if (thread)
            return true;
        turn = t;
        context = c;
        stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!stop)
            return false;
        thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Run, this, 0, nullptr));
        if (!thread) {
            ::CloseHandle(stop);
            stop = nullptr;
        }
        return thread != nullptr;
    }
    // Waits for the thread: its last turn has ended when this returns.
    void Stop() {
        if (!thread)
            return;
        ::SetEvent(stop);
        ::WaitForSingleObject(thread, INFINITE);
        ::CloseHandle(thread);
        ::CloseHandle(stop);
        thread = stop = nullptr;
    }
    bool Running() const { return thread != nullptr; }

private:
    static unsigned __stdcall Run(void *p) {
        auto *self = static_cast<TickThread *>(p);
        while (::WaitForSingleObject(self->stop, kTickMs) == WAIT_TIMEOUT)
            self->turn(self->context);
        return 0;
    }
    HANDLE thread = nullptr;
    HANDLE stop = nullptr;
    Turn turn = nullptr;
    void *context = nullptr;
};

// The engine's state behind CVoiceClient::engine.
struct Engine {
    CVoiceClient *client = nullptr;
    WORD user = 0;
    DWORD failure = 0;
    bool initialised = false;
    uint32_t sequence = 0;
    CRITICAL_SECTION lock;
    std::map<WORD, uint32_t> received; // packets per sender
    std::vector<WORD> heard;           // senders heard since the play thread's last turn
    TickThread talk, play;

    Engine() { ::InitializeCriticalSection(&lock); }
    ~Engine() {
        talk.Stop();
        play.Stop();
        ::DeleteCriticalSection(&lock);
    }
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;
};

Engine *Of(void *p) {
    return static_cast<Engine *>(p);
}

// A decoded block that says whose voice it is: every sample is the sender's user index plus one
// (never silence), so a recording's mix can be checked against its speakers.
std::vector<int16_t> SenderBlock(WORD sender) {
    return std::vector<int16_t>(kPcmBlock / 2, static_cast<int16_t>(sender + 1));
}

void TalkTurn(void *context) {
    Engine *e = Of(context);
    BYTE packet[kPacketSize] = {'V', 'O', 'B', 'R'};
    packet[4] = static_cast<BYTE>(e->user & 0xFF);
    packet[5] = static_cast<BYTE>(e->user >> 8);
    const uint32_t seq = e->sequence++;
    for (int i = 0; i < 4; ++i)
        packet[6 + i] = static_cast<BYTE>(seq >> (8 * i));
    for (int i = 10; i < kPacketSize; ++i)
        packet[i] = static_cast<BYTE>(seq + static_cast<uint32_t>(i));
    e->client->OnVoiceEncoded(packet, kPacketSize);
    e->client->OnVoiceLevel(e->user, kOwnLevel);
    if (e->client->m_bRecordAudio) {
        std::vector<int16_t> pcm = SenderBlock(e->user);
        e->client->OnRecordAudio(e->user, pcm.data(), kPcmBlock);
    }
}

void PlayTurn(void *context) {
    Engine *e = Of(context);
    std::vector<WORD> heard;
    ::EnterCriticalSection(&e->lock);
    heard.swap(e->heard);
    ::LeaveCriticalSection(&e->lock);
    for (WORD sender : heard) {
        e->client->OnVoiceLevel(sender, kHeardLevel);
        if (e->client->m_bRecordAudio) {
            std::vector<int16_t> pcm = SenderBlock(sender);
            e->client->OnRecordAudio(sender, pcm.data(), kPcmBlock);
        }
    }
}

DWORD ConfiguredFailure() {
    wchar_t text[16] = {};
    const DWORD n = ::GetEnvironmentVariableW(L"VOBRENLO_INIT_ERROR", text, 16);
    if (n == 0 || n >= 16)
        return 0;
    const DWORD code = static_cast<DWORD>(std::wcstoul(text, nullptr, 10));
    return code == kVoiceMicrophoneFailed || code == kVoiceSpeakerFailed || code == kVoiceBothFailed ? code
                                                                                                     : 0;
}

const VoiceRuntimeClass kRuntimeClass = {"CVoiceClient", static_cast<int>(sizeof(CVoiceClient))};

} // namespace

CVoiceClient::CVoiceClient() {
    auto *e = new (std::nothrow) Engine;
    if (e)
        e->client = this;
    engine = e;
    Journal("construct");
}

CVoiceClient::~CVoiceClient() {
    // The threads end before the derived object's callbacks could be reached any more.
    delete Of(engine);
    engine = nullptr;
    Journal("destroy");
}

const VoiceRuntimeClass *CVoiceClient::GetRuntimeClass() const {
    return &kRuntimeClass;
}

void CVoiceClient::OnVoiceLevel(WORD, int) {}
void CVoiceClient::OnVoiceEncoded(BYTE *, int) {}
void CVoiceClient::OnRecordAudio(WORD, void *, UINT) {}
void CVoiceClient::OnRTPClose() {}

int CVoiceClient::InitVoice(WORD userIndex, UINT waveInDevice, void *speakerGuid, DWORD bufferMs,
                            DWORD frameCount) {
    Engine *e = Of(engine);
    const DWORD failure = ConfiguredFailure();
    char speaker[48] = "null";
    if (speakerGuid) {
        const GUID &g = *static_cast<const GUID *>(speakerGuid);
        std::snprintf(speaker, sizeof speaker, "%08lx-%04x-%04x", static_cast<unsigned long>(g.Data1),
                      g.Data2, g.Data3);
    }
    Journal("InitVoice user=%u mic=%d speaker=%s %lu %lu -> %lu", userIndex, static_cast<int>(waveInDevice),
            speaker, static_cast<unsigned long>(bufferMs), static_cast<unsigned long>(frameCount),
            static_cast<unsigned long>(failure ? 0 : 1));
    if (!e) {
        ::SetLastError(kVoiceBothFailed);
        return 0;
    }
    e->user = userIndex;
    e->failure = failure;
    e->initialised = true;
    if (failure) {
        ::SetLastError(failure);
        return 0;
    }
    e->play.Start(&PlayTurn, e);
    return 1;
}

int CVoiceClient::SetMicBoost(int on) {
    Journal("SetMicBoost %d", on);
    return 1;
}

int CVoiceClient::TalkStart() {
    Engine *e = Of(engine);
    const bool refused =
        !e || !e->initialised || e->failure == kVoiceMicrophoneFailed || e->failure == kVoiceBothFailed;
    Journal("TalkStart%s", refused ? " refused" : "");
    if (refused)
        return 0;
    return e->talk.Start(&TalkTurn, e) ? 1 : 0;
}

void CVoiceClient::TalkStop() {
    Journal("TalkStop");
    if (Engine *e = Of(engine))
        e->talk.Stop();
}

void CVoiceClient::OnRecvVoice(BYTE *data, int length) {
    Engine *e = Of(engine);
    if (!e || !data || length < 6 || std::memcmp(data, "VOBR", 4) != 0) {
        Journal("OnRecvVoice dropped length=%d", length);
        return;
    }
    const WORD sender = static_cast<WORD>(data[4] | (data[5] << 8));
    uint32_t count = 0;
    ::EnterCriticalSection(&e->lock);
    count = ++e->received[sender];
    bool listed = false;
    for (WORD w : e->heard)
        listed = listed || w == sender;
    if (!listed)
        e->heard.push_back(sender);
    ::LeaveCriticalSection(&e->lock);
    Journal("OnRecvVoice sender=%u length=%d count=%u", sender, length, count);
}

void CVoiceClient::OnUserOut(WORD userIndex) {
    Journal("OnUserOut %u", userIndex);
    Engine *e = Of(engine);
    if (!e)
        return;
    ::EnterCriticalSection(&e->lock);
    if (userIndex == kVoiceAllUsers)
        e->received.clear();
    else
        e->received.erase(userIndex);
    ::LeaveCriticalSection(&e->lock);
}

void CVoiceClient::StopAllChannel() {
    Journal("StopAllChannel");
}

void CVoiceClient::AddLogRtt(UINT milliseconds) {
    Journal("AddLogRtt %u", milliseconds);
}

void CVoiceClient::ShowLogDialog() {
    Journal("ShowLogDialog");
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        ::InitializeCriticalSection(&g_journalLock);
        ::DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        ::DeleteCriticalSection(&g_journalLock);
    }
    return TRUE;
}
