/*
 * Sends a file to a connection from a worker thread, paced by confirmations, and finds unused
 * names for pushed files. Start launches Run, which passes each block it reads to sendChunk and
 * then sleeps on the event until OnChunkSent or Cancel sets it. The hooks run on the worker
 * thread, and sendChunk and endPush must be set because Run calls them unchecked. Even a finished
 * thread blocks a new Start until Join has closed its handle.
 */
#include "room/FilePush.h"

#include "shell/ClientLog.h"

#include "classlib/Thread.h"

#include <unordered_set>
#include <vector>

CFilePushSender::CFilePushSender(Hooks h) : hooks(std::move(h)) {
    if (!hooks.tick)
        hooks.tick = [] { return ::GetTickCount(); };
    if (!hooks.sleep)
        hooks.sleep = [](DWORD ms) { ::Sleep(ms); };
    event.Reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
}

// Cancel has to come first, because Join waits without a time limit and the thread uses this
// object until Run returns.
CFilePushSender::~CFilePushSender() {
    Cancel();
    Join();
}

BOOL CFilePushSender::Start(const std::wstring &file) {
    if (thread || !event)
        return FALSE;
    // The thread reads path without a lock, so it is written before the thread exists.
    path = file;
    cancel = false;
    thread = classlib::StartThread(&CFilePushSender::ThreadProc, this);
    if (!thread) {
        AddLog(LOG_ERROR, L"[CFilePushSender] the send thread could not be started (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

void CFilePushSender::OnChunkSent() {
    ::SetEvent(event.Get());
}

void CFilePushSender::Cancel() {
    cancel = true;
    if (event)
        ::SetEvent(event.Get());
}

void CFilePushSender::Join() {
    if (!thread)
        return;
    ::WaitForSingleObject(thread.Get(), INFINITE);
    thread.Reset();
}

unsigned __stdcall CFilePushSender::ThreadProc(void *self) {
    static_cast<CFilePushSender *>(self)->Run();
    return 0;
}

void CFilePushSender::Run() {
    classlib::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        AddLog(LOG_ERROR, L"[CFilePushSender] %s cannot be opened (%lu); the push is cancelled", path.c_str(),
               ::GetLastError());
        if (hooks.openFailed)
            hooks.openFailed();
        hooks.endPush(100);
        return;
    }
    std::vector<BYTE> chunk(kChunk);
    uint32_t burst = 0;
    DWORD secondStart = hooks.tick();
    for (;;) {
        if (cancel) {
            hooks.endPush(100);
            break;
        }
        DWORD read = 0;
        if (!::ReadFile(file.Get(), chunk.data(), kChunk, &read, nullptr)) {
            AddLog(LOG_ERROR, L"[CFilePushSender] reading %s failed (%lu)", path.c_str(), ::GetLastError());
            break;
        }
        ::ResetEvent(event.Get());
        // The event was cleared before this call, so a confirmation that comes while sendChunk is
        // still running stays set for the wait.
        if (hooks.sendChunk(chunk.data(), read)) {
            // One chunk in flight: the next is read once this one went out or the push ends.
            ::WaitForSingleObject(event.Get(), INFINITE);
            burst += read;
        }
        // A short read marks the end of the file. A size that is an exact multiple of 1372 ends
        // with an empty chunk: 2744 bytes go out as 1372, 1372 and 0.
        if (read < kChunk)
            break;
        // Full chunks reach the limit at the 96th (96 x 1372 = 131712). If they took 400 ms, the
        // thread pauses for 600 ms. Unsigned subtraction keeps elapsed right when the tick count
        // wraps.
        if (burst >= kBytesPerSecond) {
            const DWORD elapsed = hooks.tick() - secondStart;
            if (elapsed <= 1000)
                hooks.sleep(1000 - elapsed);
            secondStart = hooks.tick();
            burst = 0;
        }
    }
}

namespace {
// A name as the file system compares names, letter case ignored.
std::wstring FoldedName(std::wstring name) {
    if (!name.empty())
        ::CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    return name;
}

// The names of the folder's entries, folded.
std::unordered_set<std::wstring> FolderNames(const std::wstring &folder) {
    std::unordered_set<std::wstring> names;
    std::wstring pattern = folder;
    while (!pattern.empty() && (pattern.back() == L'\\' || pattern.back() == L'/'))
        pattern.pop_back();
    pattern += L"\\*.*";
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileW(pattern.c_str(), &entry);
    // A folder that cannot be listed yields no names, so the caller's first name counts as free.
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        names.insert(FoldedName(entry.cFileName));
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return names;
}
} // namespace

std::wstring MakeFreePushName(const std::wstring &folder, std::wstring name, int &counter) {
    // One listing of the folder serves every try; a folder full of the names gives up.
    const std::unordered_set<std::wstring> entries = FolderNames(folder);
    auto taken = [&](const std::wstring &candidate) { return entries.count(FoldedName(candidate)) != 0; };
    for (int tries = 0; taken(name); ++tries) {
        if (tries >= kMaxPushNameTries)
            return {};
        // With counter at 1, a taken "a.txt" becomes "a(1).txt"; if that is taken too, its "(1)"
        // is cut and "a(2).txt" is tried. The counter belongs to the caller and carries on into
        // its next call.
        const int n = counter++;
        const size_t dot = name.rfind(L'.');
        std::wstring base = dot == std::wstring::npos ? std::wstring() : name.substr(0, dot);
        const std::wstring extension = dot == std::wstring::npos ? name : name.substr(dot + 1);
        const size_t paren = base.rfind(L'(');
        if (paren != std::wstring::npos)
            base.erase(paren);
        name = base + L"(" + std::to_wstring(n) + L")." + extension;
    }
    return name;
}
