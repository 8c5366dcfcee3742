// Stand-in of the whiteboard notification library (WBSignalDll.dll), test equipment. The client
// fixes only two things of it: the export by ordinal 1 is a factory that makes one object, and
// that object's first virtual operation takes the client's main window. This stand-in journals
// every such call to "WBSignalDll.journal" beside its own file, one line "attach <window>" with
// the window handle as a decimal number, so a test can tell which copy of the library the
// client loaded and what it was given.
// Built three times: the working library; WBSIGNAL_NO_OBJECT, whose factory makes no object;
// and, with another export file, a library without the ordinal-1 export.
#include <windows.h>

namespace {

HMODULE g_module = nullptr;

// The journal beside the library's own file; false when its path does not fit.
bool JournalPath(wchar_t (&path)[MAX_PATH]) {
    static const wchar_t kName[] = L"WBSignalDll.journal";
    const DWORD n = ::GetModuleFileNameW(g_module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return false;
    DWORD folder = n;
    while (folder > 0 && path[folder - 1] != L'\\' && path[folder - 1] != L'/')
        --folder;
    if (folder + sizeof(kName) / sizeof(wchar_t) > MAX_PATH)
        return false;
    for (DWORD i = 0; i < sizeof(kName) / sizeof(wchar_t); ++i)
        path[folder + i] = kName[i];
    return true;
}

void Journal(const char *line, DWORD length) {
    wchar_t path[MAX_PATH];
    if (!JournalPath(path))
        return;
    const HANDLE file = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    ::WriteFile(file, line, length, &written, nullptr);
    ::CloseHandle(file);
}

// The object the factory makes: its first virtual operation is the one the client calls.
class CBoardSignal {
public:
    virtual void Attach(HWND mainWindow) {
        // "attach <decimal handle>\r\n", built by hand: the library needs no C runtime here.
        char digits[24];
        int count = 0;
        for (unsigned long long v = reinterpret_cast<ULONG_PTR>(mainWindow); count == 0 || v != 0; v /= 10)
            digits[count++] = static_cast<char>('0' + v % 10);
        char line[40] = "attach ";
        DWORD length = 7;
        while (count > 0)
            line[length++] = digits[--count];
        line[length++] = '\r';
        line[length++] = '\n';
        Journal(line, length);
    }
};

} // namespace

// Exported by ordinal only (see the export files); the working library's factory has ordinal 1.
extern "C" void *__cdecl CreateBoardSignal() {
#ifdef WBSIGNAL_NO_OBJECT
    return nullptr;
#else
    static CBoardSignal signal;
    return &signal;
#endif
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
