/*
 * Gives tests their scratch folders, registry restoration, file and junction helpers, message
 * pumping, process starting and tooltip lookup. The two guard types do their work in pairs: what
 * the constructor creates or records, the destructor removes or puts back, so a test only has to
 * keep the object alive while it needs the state. Waiting comes in two forms: the Pump family
 * dispatches this thread's messages between checks, while WaitUntil merely sleeps and leaves the
 * queue alone. Failures are mostly reported through return values, and the cleanup paths ignore
 * them.
 */
#include "TestSupport.h"

#include "classlib/WinApp.h"
#include "classlib/Wnd.h"

#include <commctrl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <vector>

namespace testsupport {

// The process id keeps parallel test programs apart and the counter keeps folders within one
// process apart: process 120 gets names ending in velmora_120_1, then velmora_120_2. A name left
// over from an earlier process with the same id makes the creation fail, and the loop moves to the
// next number. GetTempPathW ends its result with a backslash, so the format adds none.
TempFolder::TempFolder() {
    wchar_t base[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, base);
    static LONG counter = 0;
    for (;;) {
        wchar_t name[MAX_PATH];
        ::swprintf(name, MAX_PATH, L"%lsvelmora_%lu_%ld", base, ::GetCurrentProcessId(),
                   ::InterlockedIncrement(&counter));
        if (::CreateDirectoryW(name, nullptr)) {
            path = name;
            return;
        }
    }
}

namespace {
// Ends every process whose program lies in the folder: a program a test copied there may have
// started helpers (the sharing programs) that outlive it and would hold the test's output open.
void EndProgramsIn(const std::wstring &folder) {
    std::wstring prefix = folder + L"\\";
    std::transform(prefix.begin(), prefix.end(), prefix.begin(), [](wchar_t c) { return std::towlower(c); });
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless dwSize is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        // The running test must survive even if its own program lies in the folder.
        if (entry.th32ProcessID == ::GetCurrentProcessId())
            continue;
        const HANDLE process = ::OpenProcess(
            PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (!process)
            continue;
        wchar_t image[MAX_PATH] = {};
        // On input this is the buffer's capacity in characters; on success it becomes the path's
        // length without the terminator, which is what the string below is built from.
        DWORD size = MAX_PATH;
        if (::QueryFullProcessImageNameW(process, 0, image, &size)) {
            std::wstring lower(image, size);
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](wchar_t c) { return std::towlower(c); });
            // TerminateProcess only starts the ending. The wait, at most two seconds for each
            // process, lets the program's file be released before the folder is deleted.
            if (lower.rfind(prefix, 0) == 0 && ::TerminateProcess(process, 1))
                ::WaitForSingleObject(process, 2000);
        }
        ::CloseHandle(process);
    }
    ::CloseHandle(snapshot);
}
} // namespace

// The order matters: Windows refuses to delete the file of a running program, so the programs have
// to end before the tree is removed.
TempFolder::~TempFolder() {
    EndProgramsIn(path);
    DeleteTree(path);
}

// Creates the file empty, or cuts an existing one to zero length. A failure isn't reported.
void TempFolder::Touch(const std::wstring &name) const {
    const HANDLE h = ::CreateFileW(File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE)
        ::CloseHandle(h);
}

// Works depth first, because RemoveDirectoryW accepts only an empty folder. An empty name is
// turned away at once, as the search pattern would otherwise become \* and name the root of the
// current drive.
void DeleteTree(const std::wstring &folder) {
    if (folder.empty())
        return;
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring full = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(full);
            else
                ::DeleteFileW(full.c_str());
        } while (::FindNextFileW(find, &entry));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(folder.c_str());
}

// Records the value's type and raw bytes so that any registry type can be restored unchanged. If
// the key or the value is absent, existed isn't set here and the destructor deletes the value
// instead.
RegistryValueGuard::RegistryValueGuard(HKEY r, std::wstring key, std::wstring value)
    : root(r), subKey(std::move(key)), valueName(std::move(value)) {
    HKEY h = nullptr;
    if (::RegOpenKeyExW(root, subKey.c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS)
        return;
    DWORD size = 0;
    // The first query passes no buffer and yields only the type and byte count; the second fills
    // the buffer sized from it.
    if (::RegQueryValueExW(h, valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        data.resize(size);
        existed =
            ::RegQueryValueExW(h, valueName.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
    }
    ::RegCloseKey(h);
}

RegistryValueGuard::~RegistryValueGuard() {
    HKEY h = nullptr;
    // Opens the key or creates it anew, so the old value can return even if the test deleted the
    // whole key.
    if (::RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
        return;
    if (existed)
        ::RegSetValueExW(h, valueName.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
    else
        ::RegDeleteValueW(h, valueName.c_str());
    ::RegCloseKey(h);
}

bool RegisterControlLibrary(const std::wstring &path, bool on) {
    return SUCCEEDED(CallLibraryEntry(path, on ? "DllRegisterServer" : "DllUnregisterServer"));
}

// Loads the library only for the one call. The entry must take no arguments and return an HRESULT.
// A failed load or a missing export comes back as a failure code, in the same form as the entry's
// own result.
HRESULT CallLibraryEntry(const std::wstring &path, const char *name) {
    const HMODULE module = ::LoadLibraryW(path.c_str());
    if (!module)
        return HRESULT_FROM_WIN32(::GetLastError());
    using Entry = HRESULT(STDAPICALLTYPE *)();
    const auto entry = reinterpret_cast<Entry>(reinterpret_cast<void *>(::GetProcAddress(module, name)));
    const HRESULT hr = entry ? entry() : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    ::FreeLibrary(module);
    return hr;
}

void RegisterPlainWindowClass(const wchar_t *name) {
    WNDCLASSEXW cls = {};
    cls.cbSize = sizeof(cls);
    // A second registration of the same name would fail, so an existing class is kept as it is and
    // repeated calls do no harm.
    if (::GetClassInfoExW(::GetModuleHandleW(nullptr), name, &cls))
        return;
    cls = {};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = &::DefWindowProcW;
    cls.hInstance = ::GetModuleHandleW(nullptr);
    cls.lpszClassName = name;
    ::RegisterClassExW(&cls);
}

std::wstring OwnProgramPath() {
    return classlib::ModulePath(nullptr);
}

// A junction is an empty folder carrying a reparse point, so the folder is made first and removed
// again if a later step fails. The link must not exist yet.
bool MakeJunction(const std::wstring &link, const std::wstring &target) {
    if (!::CreateDirectoryW(link.c_str(), nullptr))
        return false;
    // Backup semantics are needed to open a folder at all; the other flag opens the folder itself
    // rather than following a reparse point.
    const HANDLE folder = ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        ::RemoveDirectoryW(link.c_str());
        return false;
    }
    // REPARSE_DATA_BUFFER of a mount point: tag, sizes, then the substitute name ("\\??\\" + target)
    // and the print name, each terminated.
    const std::wstring substitute = L"\\??\\" + target;
    const size_t substituteBytes = substitute.size() * sizeof(wchar_t);
    const size_t printBytes = target.size() * sizeof(wchar_t);
    // The lengths stored below leave out the terminators, but the offsets and the total count
    // them. For target C:\t the substitute name takes 16 bytes and the print name 8, so pathBytes
    // is 16 + 2 + 8 + 2 = 28, the buffer 44, the data length 36 and the print name's offset 18.
    const size_t pathBytes = substituteBytes + sizeof(wchar_t) + printBytes + sizeof(wchar_t);
    std::vector<BYTE> buffer(8 + 8 + pathBytes, 0);
    // Stores a 16-bit field low byte first, so value must fit in 16 bits.
    auto put16 = [&](size_t at, size_t value) {
        buffer[at] = static_cast<BYTE>(value & 0xFF);
        buffer[at + 1] = static_cast<BYTE>(value >> 8);
    };
    const DWORD tag = 0xA0000003; // IO_REPARSE_TAG_MOUNT_POINT
    std::memcpy(buffer.data(), &tag, 4);
    put16(4, 8 + pathBytes);                             // ReparseDataLength
    put16(8, 0);                                         // SubstituteNameOffset
    put16(10, substituteBytes);                          // SubstituteNameLength
    put16(12, substituteBytes + sizeof(wchar_t));        // PrintNameOffset
    put16(14, printBytes);                               // PrintNameLength
    std::memcpy(buffer.data() + 16, substitute.data(), substituteBytes);
    std::memcpy(buffer.data() + 16 + substituteBytes + sizeof(wchar_t), target.data(), printBytes);
    DWORD returned = 0;
    const BOOL made = ::DeviceIoControl(folder, 0x000900A4 /* FSCTL_SET_REPARSE_POINT */, buffer.data(),
                                        static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
    // Saved at once, since the cleanup calls can overwrite it; the caller then sees why the
    // junction failed.
    const DWORD error = ::GetLastError();
    ::CloseHandle(folder);
    if (!made) {
        ::RemoveDirectoryW(link.c_str());
        ::SetLastError(error);
    }
    return made != FALSE;
}

// The result has no trailing separator.
std::wstring BinFolder() {
    const std::wstring p = OwnProgramPath();
    return p.substr(0, p.find_last_of(L"\\/"));
}

bool CopyFileTo(const std::wstring &from, const std::wstring &to) {
    return ::CopyFileW(from.c_str(), to.c_str(), FALSE);
}

// An unreadable file and an empty one both give an empty string. Sharing for writing lets a file
// be read while another program still has it open for writing.
std::string ReadFileBytes(const std::wstring &path) {
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    ::CloseHandle(h);
    return bytes;
}

// Replaces earlier content, and a partial write counts as failure.
bool WriteFileBytes(const std::wstring &path, const std::string &bytes) {
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
    return ok && written == bytes.size();
}

std::vector<std::wstring> FolderEntries(const std::wstring &folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE h = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (::FindNextFileW(h, &found));
    ::FindClose(h);
    // The file system promises no order, so sorting makes the list comparable with a fixed
    // expectation. The comparison is by character code, which puts Z before a.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {
// Drains the queue, then tests the condition, then the deadline, so even a timeout of 0 handles
// waiting messages and checks once. With routed set, a message goes through AfxPreTranslateMessage
// first and is dispatched only if that doesn't consume it.
bool Pump(const std::function<bool()> &condition, DWORD timeoutMs, DWORD periodMs, bool routed) {
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (routed && classlib::AfxPreTranslateMessage(&msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (condition())
            return true;
        if (::GetTickCount64() >= deadline)
            return false;
        // A period gives a plain sleep between rounds. Without one the wait ends on new input or
        // after 10 ms, so a condition that changes without any message is still noticed.
        if (periodMs)
            ::Sleep(periodMs);
        else
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}
} // namespace

bool PumpUntil(const std::function<bool()> &condition, DWORD timeoutMs, DWORD periodMs) {
    return Pump(condition, timeoutMs, periodMs, false);
}

bool PumpRoutedUntil(const std::function<bool()> &condition, DWORD timeoutMs) {
    return Pump(condition, timeoutMs, 0, true);
}

// Dispatches nothing, so a condition that depends on this thread handling its messages can't come
// true here; PumpUntil serves that case.
bool WaitUntil(const std::function<bool()> &condition, DWORD timeoutMs) {
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition())
            return true;
        if (::GetTickCount64() >= end)
            return false;
        ::Sleep(10);
    }
}

// The high word holds the kinds of message now in the queue. The send stays pending on return,
// with its sender still waiting.
bool WaitForIncomingSend(DWORD timeoutMs) {
    // GetQueueStatus reports the pending send without dispatching it.
    return WaitUntil([] { return (HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0; },
                     timeoutMs);
}

// Tries up to three times, 200 ms apart, but only for ERROR_INTERNAL_ERROR; any other error
// returns at once. The command line must be writable, as CreateProcessW may alter it. On success
// the caller owns the handles in info.
BOOL StartProcess(wchar_t *commandLine, DWORD flags, void *environment, const wchar_t *currentFolder,
                  STARTUPINFOW *startup, PROCESS_INFORMATION *info) {
    for (int attempt = 1;; ++attempt) {
        if (::CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, flags, environment, currentFolder,
                             startup, info))
            return TRUE;
        const DWORD error = ::GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == 3)
            return FALSE;
        ::Sleep(200);
        ::SetLastError(error);
    }
}

// Searches the top-level windows and returns the first tooltip owned by this window, or null.
HWND FindToolTipOf(HWND owner) {
    struct Search {
        HWND owner, found;
    } s{owner, nullptr};
    ::EnumWindows(
        [](HWND w, LPARAM p) CALLBACK -> BOOL {
            auto *s = reinterpret_cast<Search *>(p);
            wchar_t cls[32] = {};
            ::GetClassNameW(w, cls, 32);
            if (std::wstring(cls) == TOOLTIPS_CLASSW && ::GetWindow(w, GW_OWNER) == s->owner) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Asks each tooltip of the calling thread whether it knows the tool, so the owner doesn't matter.
// It finds only tools registered by window handle under their parent, which is the pair of hwnd
// and uId filled in below.
HWND FindToolTipWithTool(HWND tool) {
    struct Search {
        HWND tool, found;
    } s{tool, nullptr};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND w, LPARAM p) CALLBACK -> BOOL {
            auto *s = reinterpret_cast<Search *>(p);
            wchar_t cls[32] = {};
            ::GetClassNameW(w, cls, 32);
            TTTOOLINFOW info{};
            // The V2 size leaves out the structure's last field, so versions of the common
            // controls before 6 accept it too.
            info.cbSize = TTTOOLINFOW_V2_SIZE;
            info.hwnd = ::GetParent(s->tool);
            info.uId = reinterpret_cast<UINT_PTR>(s->tool);
            if (std::wstring(cls) == TOOLTIPS_CLASSW &&
                ::SendMessageW(w, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info))) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// The tool is identified the same way as in FindToolTipWithTool. The buffer limits the text to 255
// characters, and it starts zeroed, so a tool without text gives an empty string.
std::wstring ToolTipText(HWND toolTip, HWND tool) {
    wchar_t text[256] = {};
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = ::GetParent(tool);
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = text;
    ::SendMessageW(toolTip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
    return text;
}

} // namespace testsupport
