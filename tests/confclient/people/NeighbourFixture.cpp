/*
 * Puts the language library in place as resource module for the whole test run, then builds
 * sessions and reads back window texts. The environment's SetUp loads the library into g_library
 * and makes it the resource handle; each session parses its text table through that handle, so a
 * session must be created after SetUp and before TearDown. The text helpers only query windows,
 * while Pump delivers posted messages first.
 */
#include "NeighbourFixture.h"

#include "TestSupport.h"

#include "classlib/WinApp.h"

#include <commctrl.h>
#include <vector>
#include <ole2.h>

namespace neighbourtest {

namespace {
HMODULE g_library = nullptr;

// The resource's size is in bytes, hence the division; a leading byte order mark is dropped, and a
// missing resource gives an empty string.
std::wstring LibraryTexts(HMODULE module) {
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(10506), L"INI");
    if (!found)
        return {};
    const auto *units = static_cast<const wchar_t *>(::LockResource(::LoadResource(module, found)));
    std::wstring text(units, ::SizeofResource(module, found) / sizeof(wchar_t));
    if (!text.empty() && text[0] == 0xFEFF)
        text.erase(0, 1);
    // Going through c_str() ends the result at the first null unit, so any padding after it is
    // lost.
    return text.c_str();
}

// Registered during static initialisation, before the tests run; googletest owns and deletes the
// object.
const auto *g_environment = ::testing::AddGlobalTestEnvironment(new NeighbourEnvironment);
} // namespace

void NeighbourEnvironment::SetUp() {
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    // The chat and list templates hold Rich Edit 2.0 controls, as the program loads them.
    ASSERT_NE(::LoadLibraryW(L"riched20.dll"), nullptr);
    g_library = ::LoadLibraryW((testsupport::BinFolder() + L"\\Dialex_Eng.dll").c_str());
    ASSERT_NE(g_library, nullptr);
    classlib::AfxSetResourceHandle(g_library);
}

void NeighbourEnvironment::TearDown() {
    // The handle is cleared first so that it never names an unloaded module.
    classlib::AfxSetResourceHandle(nullptr);
    if (g_library)
        ::FreeLibrary(g_library);
    ::OleUninitialize();
}

NeighbourSession::NeighbourSession() {
    window.Reset(::CreateWindowExW(0, L"STATIC", L"main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr));
    host.m_hWnd = window.Get();
    mainDlg = &host;
    appName = L"VelmoraNeighbourTest";
    ParseTextTable(textTable, LibraryTexts(classlib::AfxGetResourceHandle()).c_str());
}

NeighbourSession::~NeighbourSession() {
    // The window belongs to the window member; host only borrowed its handle.
    host.m_hWnd = nullptr;
}

// Values are stored low byte first: index 0x0102 becomes 02 01. Text beyond kTextUnits units is
// cut.
void NeighbourSession::AddLobbyUserRecord(WORD userIndex, const std::wstring &id, const std::wstring &name) {
    S_ENTIRE_USER user;
    user.bytes[0] = static_cast<uint8_t>(userIndex);
    user.bytes[1] = static_cast<uint8_t>(userIndex >> 8);
    auto put = [&](size_t at, const std::wstring &text) {
        for (size_t i = 0; i < text.size() && i < S_ENTIRE_USER::kTextUnits; ++i) {
            user.bytes[at + 2 * i] = static_cast<uint8_t>(text[i]);
            user.bytes[at + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
        }
    };
    put(S_ENTIRE_USER::kIdOffset, id);
    put(S_ENTIRE_USER::kNameOffset, name);
    lobbyUsers.push_back(user);
}

void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

std::wstring WindowText(HWND window) {
    // One extra unit holds the terminator; the resize then keeps just the copied characters.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ItemText(HWND dialog, int id) {
    return WindowText(::GetDlgItem(dialog, id));
}

std::wstring ListText(HWND list, int row, int column) {
    std::vector<wchar_t> buffer(256, L'\0');
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = buffer.data();
    // The limit counts the terminator, so at most 255 characters come back.
    item.cchTextMax = static_cast<int>(buffer.size());
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer.data();
}

} // namespace neighbourtest
