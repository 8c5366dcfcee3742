/*
 * Covers the session object's birth, layout loading and end. The constructor publishes the object
 * through g_pConfDlg and gives the shell a skin loader bound to it; the destructor withdraws both
 * and frees what the session owns. At start-up LoadLayoutAndNotify runs LoadLayoutIni, which turns
 * the layout resource into records in roomInfo, and only on success goes on to the lobby board,
 * the page windows and the cameras. The remaining functions are small services for logging,
 * allocation, the room rectangle and left-over modal dialogs.
 */
#include "IConfDlg.h"

#include "PanelSessionHost.h"
#include "RoomInfo.h"
#include "board/WhiteBoardDlg.h"
#include "net/VLControl.h"
#include "media/MediaWindows.h"
#include "people/MessangeDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/BLPictureEx.h"
#include "classlib/Format.h"
#include "classlib/WinApp.h"
#include "ResourceIds.h"
#include "shell/ClientLog.h"
#include "shell/CopyDataCodes.h"
#include "shell/StartupHelpers.h"
#include "shell/WindowMessages.h"

#include <cstdarg>
#include <cstring>
#include <new>

IConfDlg *g_pConfDlg = nullptr;
CConfClientDlg *g_pMainDlg = nullptr;

// Removes one suffix at most: "Client_D" becomes "Client", "Client_D_D" becomes "Client_D", and
// "_D" alone becomes empty. The size test keeps the subtraction from wrapping below zero on
// shorter names.
std::wstring IConfDlg::AppNameFrom(std::wstring name) {
    if (name.size() >= 2 &&
        (name.compare(name.size() - 2, 2, L"_D") == 0 || name.compare(name.size() - 2, 2, L"_d") == 0))
        name.erase(name.size() - 2);
    return name;
}

IConfDlg::IConfDlg() : IConfDlg(CBLComCalls::System()) {}

IConfDlg::IConfDlg(CBLComCalls &devices) : captureSizes(devices), captureSizesSecond(devices) {
    g_pConfDlg = this;
    // Without an application object appName simply stays empty.
    if (const classlib::CWinApp *app = classlib::AfxGetApp())
        appName = AppNameFrom(app->m_pszAppName);
    programFolder = GetProgramFolderPath();
    mediaShare.Reset();
    currentConf.Reset();
    // The shell's skinned windows take their pictures from the session's skin folder, which is
    // "skinplay" while a recording plays.
    SetSkinImageLoader([this](const wchar_t *fileName, CBLPictureEx *picture) -> BOOL {
        return LoadSkinImage(fileName, picture) != 0;
    });
}

// The derived dialog part is already gone here, so virtual calls resolve to IConfDlg's own
// versions.
IConfDlg::~IConfDlg() {
    // The loader captured this object, so it is withdrawn before any member goes.
    SetSkinImageLoader(nullptr);
    // The panel server ends its threads before the host they call goes.
    delete panelServer;
    panelServer = nullptr;
    delete panelHost;
    panelHost = nullptr;
    delete panelWhiteBoard;
    panelWhiteBoard = nullptr;
    for (BYTE *&buffer : imageBuffers) {
        delete[] buffer;
        buffer = nullptr;
    }
    // The counts are cleared with the buffers, so no size outlives its array.
    imageBufferBytes.fill(0);
    delete avSettingDlg;
    avSettingDlg = nullptr;
    // Message windows delete themselves as they close and free their slots.
    for (CMessangeDlg *window : messengers)
        if (window)
            window->CloseOnShutdown();
    delete myVideo;
    myVideo = nullptr;
    for (CRoomInfo *&info : roomInfo) {
        delete info;
        info = nullptr;
    }
    for (HMENU &menu : roomMenus)
        if (menu) {
            ::DestroyMenu(menu);
            menu = nullptr;
        }
    DestroyServiceWindows();
    FreeBoardNotifyLib();
    // A session constructed later may have taken the global over; its pointer must stay.
    if (g_pConfDlg == this)
        g_pConfDlg = nullptr;
}

// In player mode, or with a null format, returns 0 before the arguments are touched.
int IConfDlg::AddLog(DWORD level, const wchar_t *format, ...) {
    if (playerMode || !format)
        return 0;
    va_list args;
    va_start(args, format);
    const int result = ::AddLogV(level, format, args);
    va_end(args);
    return result;
}

namespace {
// Widens byte by byte without a code page: 0xE9 becomes U+00E9. The unsigned cast prevents sign
// extension to 0xFFE9; null gives an empty text.
std::wstring Widen(const char *text) {
    std::wstring wide;
    for (const char *p = text; p && *p; ++p)
        wide.push_back(static_cast<unsigned char>(*p));
    return wide;
}
} // namespace

// A negative size is thrown as an allocation failure, so it takes the same log-and-null path. Size
// 0 still gives a non-null array. The caller frees the result with delete[].
BYTE *IConfDlg::new_BYTE(int size) {
    try {
        if (size < 0)
            throw std::bad_array_new_length();
        // The empty parentheses zero the array; without them its bytes would be indeterminate.
        return new BYTE[static_cast<size_t>(size)]();
    } catch (const std::exception &e) {
        ::AddLog(LOG_ERROR, L"[new_BYTE] %s", Widen(e.what()).c_str());
        return nullptr;
    }
}

wchar_t *IConfDlg::new_TCHAR(int count) {
    try {
        if (count < 0)
            throw std::bad_array_new_length();
        return new wchar_t[static_cast<size_t>(count)]();
    } catch (const std::exception &e) {
        ::AddLog(LOG_ERROR, L"[new_TCHAR] %s", Widen(e.what()).c_str());
        return nullptr;
    }
}

BOOL IConfDlg::LoadLayoutAndNotify() {
    if (!LoadLayoutIni())
        return FALSE;
    InitLobbyBoard();
    const HWND main = MainWindow();
    // Loops over a copy, so a change to webWindows during the posting cannot invalidate the
    // iteration.
    for (HWND window : std::vector<HWND>(webWindows))
        if (window)
            PostToWebWindows(WM_WEB_NOTIFY, ToWeb_ClientWindow, reinterpret_cast<LPARAM>(main), window);
    captureSizes.EnumVideoDevices();
    captureSizes.LogDevices(L"camera");
    captureSizesSecond.EnumVideoDevices();
    captureSizesSecond.LogDevices(L"second camera");
    return TRUE;
}

BOOL IConfDlg::LoadLayoutIni() {
    // Set before the resource is looked up, so these two tables are filled even when the function
    // returns FALSE.
    infoBoxButtonX = {109, 63, 155, 30, 110, 190};
    layoutValues = {204, 154, 100, 74, 0, 0, 1024, 62, 6, 61, 1011, 671, 5, 60, 1014, 673};

    const HMODULE module = classlib::AfxGetResourceHandle();
    const HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(IDR_ROOM_LAYOUT), L"INI");
    const HGLOBAL data = info ? ::LoadResource(module, info) : nullptr;
    const DWORD bytes = info ? ::SizeofResource(module, info) : 0;
    const void *text = data ? ::LockResource(data) : nullptr;
    // Without the layout no room can be built: the caller ends the start-up on this.
    if (!text || bytes < sizeof(wchar_t)) {
        AddLog(LOG_ERROR, L"[LoadLayoutIni] the room layout resource INI %d is missing or empty",
               IDR_ROOM_LAYOUT);
        return FALSE;
    }
    // Copied with a terminator of our own: the resource's end is trusted only by its size.
    std::wstring layout(bytes / sizeof(wchar_t), L'\0');
    std::memcpy(layout.data(), text, layout.size() * sizeof(wchar_t));
    // Cuts the text at its first zero character, so padding in the resource is not parsed.
    layout.resize(std::wcslen(layout.c_str()));
    ParseTextTable(iniSections, layout.c_str());

    // Splits "width,height": "320,240" gives 320 and 240, "320" gives 320 and 0, and an empty
    // value gives 0 and 0.
    auto size = [this](int type, const wchar_t *key, int32_t &width, int32_t &height) {
        std::wstring value;
        GetLayoutValue(key, value, static_cast<WORD>(type));
        const size_t comma = value.find(L',');
        width = _wtoi(value.substr(0, comma).c_str());
        height = comma == std::wstring::npos ? 0 : _wtoi(value.substr(comma + 1).c_str());
    };
    auto number = [this](int type, const wchar_t *key) {
        std::wstring value;
        GetLayoutValue(key, value, static_cast<WORD>(type));
        return static_cast<int32_t>(_wtoi(value.c_str()));
    };
    // Room types count from 1 and slots from 0, so type 50 fills slot 49, the last. The brackets
    // in the search keep "[5]" from matching "[50]". A type without a section keeps whatever its
    // slot held.
    for (int type = 1; type <= 50; ++type) {
        if (!ContainsText(layout, classlib::Format(L"[%d]", type)))
            continue;
        // A reference to the slot itself, so a new record is stored in the session at once.
        // Loading again refills the existing record, and pointers to it stay valid.
        CRoomInfo *&record = roomInfo[static_cast<size_t>(type - 1)];
        if (!record)
            record = new (std::nothrow) CRoomInfo();
        // Out of memory costs only this room type; its slot stays null, so users of roomInfo must
        // expect null.
        if (!record)
            continue;
        record->videoCount = number(type, L"VideoCount");
        record->videoWidthLineCount = number(type, L"VideoWidthLineCount");
        record->videoHeightLineCount = number(type, L"VideoHeightLineCount");
        record->bigVideoCount = number(type, L"BigVideoCount");
        record->bigRemainVideoCount = number(type, L"BigRemainVideoCount");
        size(type, L"NomalVideoSendSize", record->normalSendWidth, record->normalSendHeight);
        size(type, L"BigVideoSendSize", record->bigSendWidth, record->bigSendHeight);
    }
    // The table serves only the lookups above; the values live on in the records.
    iniSections.clear();
    return TRUE;
}

// Leaves roomRect as it was when saving is not wanted, the frame has no window or the placement
// cannot be read.
void IConfDlg::SaveRoomWindowRect(BOOL save) {
    if (!save || !roomFrame || !roomFrame->m_hWnd)
        return;
    // The normal position is the restored rectangle, right also while maximised or minimised.
    WINDOWPLACEMENT placement = {};
    // GetWindowPlacement requires the structure's length to be set beforehand.
    placement.length = sizeof(placement);
    if (::GetWindowPlacement(roomFrame->m_hWnd, &placement))
        roomRect = placement.rcNormalPosition;
}

// DestroyWindow works only on windows of the calling thread, so the enumeration has to run on the
// thread that created the dialogs.
BOOL CALLBACK CloseOwnedModalDialogs(HWND window, LPARAM owner) {
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    // GetParent gives the owner of a pop-up window and the parent of a child.
    if (::GetParent(window) == reinterpret_cast<HWND>(owner) && (style & DS_MODALFRAME))
        ::DestroyWindow(window);
    // TRUE keeps the enumeration going, so several open dialogs of one owner are all reached.
    return TRUE;
}
