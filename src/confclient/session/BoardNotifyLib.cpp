// The whiteboard notification library of the board's maker. The session loads it once a
// connection to the server is made: its export by ordinal 1 makes an object whose first virtual
// operation takes the main window. While it is loaded the screen annotation tool is kept for it.
// The library is loaded from the program folder by its full path, never through the search
// path, so a file of that name in the current folder or on the path is never run.
// User-interface thread.
#include "IConfDlg.h"

#include "shell/ClientLog.h"

#include "classlib/Unique.h"

// The one operation of the library's object the client uses: its first virtual one. Not in an
// anonymous namespace: the compiler would take a type that nothing here derives from for one
// no object can have, and drop the call.
class IBoardSignal {
public:
    virtual void Attach(HWND mainWindow) = 0;

protected:
    ~IBoardSignal() = default;
};

namespace {
// The factory is exported cdecl (stated, as i686 has more than one convention).
using BoardSignalFactory = void *(__cdecl *)();
constexpr WORD kFactoryOrdinal = 1;
} // namespace

void IConfDlg::LoadBoardNotifyLib() {
    // A reconnection makes a new connection, not a second library.
    if (boardNotifyLib)
        return;
    if (programFolder.empty()) {
        AddLog(LOG_ERROR, L"[LoadBoardNotifyLib] the program folder is unknown: %s not loaded",
               kBoardNotifyLibName);
        return;
    }
    const std::wstring path = programFolder + L"\\" + kBoardNotifyLibName;
    // The library's own dependencies are looked for beside it too.
    classlib::UniqueModule library(::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!library) {
        AddLog(LOG_DEBUG, L"[LoadBoardNotifyLib] %s not loaded (%lu)", path.c_str(), ::GetLastError());
        return;
    }
    const auto factory = reinterpret_cast<BoardSignalFactory>(
        reinterpret_cast<void *>(::GetProcAddress(library.Get(), MAKEINTRESOURCEA(kFactoryOrdinal))));
    if (!factory) {
        AddLog(LOG_ERROR, L"WBSignalDll.dll::GetProcAddress Failed1");
        return;
    }
    void *object = factory();
    if (!object) {
        AddLog(LOG_ERROR, L"WBSignalDll.dll::GetProcAddress Failed2");
        return;
    }
    static_cast<IBoardSignal *>(object)->Attach(MainWindow());
    boardNotifyLib = library.Release();
    boardNotifier = object;
    AddLog(LOG_INFO, L"WBSignalDll.dll LoadLibrary");
    OpenDrawTool(0, 5);
}

void IConfDlg::FreeBoardNotifyLib() {
    boardNotifier = nullptr;
    if (boardNotifyLib) {
        ::FreeLibrary(boardNotifyLib);
        boardNotifyLib = nullptr;
    }
}
