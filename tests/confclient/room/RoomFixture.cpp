/*
 * Supplies the shared setup for the room dialog tests: process-wide OLE, control and resource
 * state, then a fresh log, session and windows for a test. The environment must be set up first,
 * because the session loads its text table through the resource handle set there. The session
 * publishes raw pointers to dialogs that the fixture owns, so teardown clears each pointer before
 * destroying its object. The remaining helpers read back logs, menus, window text and painted
 * pixels.
 */
#include "RoomFixture.h"

#include "shell/BLPictureEx.h"

#include "classlib/WinApp.h"

#include <commctrl.h>
#include <ole2.h>

namespace roomtest {

namespace {

HMODULE g_library = nullptr;

bool RegisterBoard(bool on) {
    return testsupport::RegisterControlLibrary(testsupport::BinFolder() + L"\\BLBoardU.ocx", on);
}

SYSTEMTIME FixedClock() {
    // The third field is the day of the week, so this is Thursday 17 December 2026, 17:02, which
    // matches the 20261217 in the log file name read below.
    return SYSTEMTIME{2026, 12, 4, 17, 2, 0, 0, 0};
}

} // namespace

void RoomEnvironment::SetUp() {
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    INITCOMMONCONTROLSEX controls = {sizeof(controls),
                                     ICC_WIN95_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    // The chat and list templates hold Rich Edit 2.0 controls, as the program loads them.
    ASSERT_NE(::LoadLibraryW(L"riched20.dll"), nullptr);
    g_library = ::LoadLibraryW((testsupport::BinFolder() + L"\\Dialex_Eng.dll").c_str());
    ASSERT_NE(g_library, nullptr);
    classlib::AfxSetResourceHandle(g_library);
    ASSERT_TRUE(RegisterBoard(true));
}

void RoomEnvironment::TearDown() {
    RegisterBoard(false);
    // Resource lookups must stop using the library before it is unloaded.
    classlib::AfxSetResourceHandle(nullptr);
    if (g_library)
        ::FreeLibrary(g_library);
    ::OleUninitialize();
}

RoomSession::RoomSession() : RoomSession(CBLComCalls::System()) {}

RoomSession::RoomSession(CBLComCalls &devices) : IConfDlg(devices) {
    window.Reset(::CreateWindowExW(0, L"STATIC", L"main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr));
    host.m_hWnd = window.Get();
    mainDlg = &host;
    LoadTextTableResource(textTable, classlib::AfxGetResourceHandle());
}

RoomSession::~RoomSession() {
    // The host only borrows the handle held by window, so it is cleared before the members are
    // destroyed.
    host.m_hWnd = nullptr;
}

void RoomFixture::SetUp() {
    folder = std::make_unique<testsupport::TempFolder>();
    log = std::make_unique<ClientLog>(folder->Path(), &FixedClock);
    ASSERT_TRUE(log->Start(L"room", L"INFO|ERROR|DEBUG"));
    g_pClientLog = log.get();
    session = std::make_unique<RoomSession>();
}

void RoomFixture::TearDown() {
    // The dialogs were built with a pointer to the session's host, so they must go before the
    // session.
    DestroyRoom();
    session.reset();
    // The log is already null here if the test called LogText.
    if (log) {
        g_pClientLog = nullptr;
        log->Stop();
    }
}

void RoomFixture::DestroyRoomCtrl() {
    if (session)
        session->roomCtrl = nullptr;
    ctrl.reset();
}

void RoomFixture::DestroyRoom() {
    DestroyRoomCtrl();
    if (session)
        session->roomFrame = nullptr;
    frame.reset();
}

void RoomFixture::CreateRoom() {
    // Dropping any earlier room first lets a test call this repeatedly. A failed assertion returns
    // early, leaving the session pointer for that dialog null.
    DestroyRoom();
    frame = std::make_unique<CRoomMainViewDlg>(&session->host);
    ASSERT_TRUE(frame->Create());
    session->roomFrame = frame.get();
    ctrl = std::make_unique<CRoomCtrlDlg>(&session->host);
    ASSERT_TRUE(ctrl->Create());
    session->roomCtrl = ctrl.get();
}

std::string RoomFixture::LogSoFar() const {
    return testsupport::ReadFileBytes(folder->File(L"Log\\room_20261217.log"));
}

// Ends logging before reading, so later calls only reread the file; LogSoFar reads it with the log
// left running.
std::string RoomFixture::LogText() {
    if (log) {
        g_pClientLog = nullptr;
        log->Stop();
        log.reset();
    }
    return testsupport::ReadFileBytes(folder->File(L"Log\\room_20261217.log"));
}

std::wstring RoomFixture::Journal(CBLBoard2 &board) {
    return board.CallString(0x6000);
}

void RoomFixture::ClearJournal(CBLBoard2 &board) {
    board.CallVoid(0x6001);
}

bool RoomFixture::MenuChecked(HMENU menu, UINT id) {
    const UINT state = ::GetMenuState(menu, id, MF_BYCOMMAND);
    // GetMenuState returns -1 for a missing item, which has every flag bit set and would otherwise
    // pass as checked.
    return state != static_cast<UINT>(-1) && (state & MF_CHECKED);
}

bool RoomFixture::MenuEnabled(HMENU menu, UINT id) {
    const UINT state = ::GetMenuState(menu, id, MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

COLORREF PictureColour(UINT id, int x, int y) {
    CBLPictureEx picture;
    EXPECT_TRUE(picture.LoadFromResource(classlib::AfxGetResourceHandle(), L"BACKIMAGE", id)) << id;
    // The surface starts black, so pixels the picture leaves unpainted read as black.
    PaintSurface surface(picture.width, picture.height);
    picture.Draw(surface.Dc(), 0, 0);
    return surface.At(x, y);
}

PaintSurface::PaintSurface(int width, int height) {
    dc = ::CreateCompatibleDC(nullptr);
    bitmap = ::CreateBitmap(width, height, 1, 32, nullptr);
    old = ::SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

// The old bitmap goes back first, since a bitmap should not be deleted while selected into a
// device context.
PaintSurface::~PaintSurface() {
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
}

std::wstring RoomFixture::WindowText(HWND window) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    // The buffer has room for the terminator, and the returned count excludes it: "abc" gives a
    // buffer of 4, trimmed to 3.
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool RoomFixture::PumpUntil(const std::function<bool()> &condition, DWORD timeoutMs) {
    return testsupport::PumpUntil(condition, timeoutMs);
}

} // namespace roomtest
