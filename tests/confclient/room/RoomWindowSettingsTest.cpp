// The room frame's window settings on the real frame: its icon by mode, and the taskbar
// group's icon and name from the skin folder.
#include "RoomFixture.h"

#include "classlib/WinApp.h"
#include "net/RegistryHelpers.h"

#include <gtest/gtest.h>

#include <fstream>

using roomtest::RoomFixture;

// Stages a skin folder and a ProgramPath registry value, then creates the room once for each mode
// and compares the frame's big icon with the expected resource. The registry checks afterwards
// read what creating the room left behind, so the skin files and ProgramPath must exist before the
// first CreateRoom.
TEST_F(RoomFixture, TheFrameTakesItsIconByModeAndNamesItsTaskbarGroup) {
    session->appName = L"VelmoraFrameSettingsTest";
    session->programFolder = folder->Path();
    ASSERT_TRUE(::CreateDirectoryW(folder->File(L"skin").c_str(), nullptr));
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before any room is created.
    std::ofstream(folder->File(L"skin\\TaskbarName.ini").c_str())
        << "[TASKBARNAME]\r\nGROUP=Brenlo Rooms\r\n";
    folder->Touch(L"skin\\GroupIcon.ico");
    const std::wstring program = L"C:\\Velmora\\Velmora.exe";
    ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, session->AppRegistryKey().c_str(), L"ProgramPath",
                               program.c_str()));
    // Edition 20 appears with three different icons: 348 as player, 380 in set-up and 128 in the
    // plain room.
    const struct {
        const char *name;
        uint32_t player, setup;
        uint16_t edition;
        UINT icon;
    } rows[] = {{"player, edition ending in 0", 1, 0, 20, 348},
                {"player, other edition", 1, 0, 7, 413},
                {"set-up wizard", 0, 1, 20, 380},
                {"room", 0, 0, 20, 128}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session->playerMode = row.player;
        session->avSettingMode = row.setup;
        session->editionCode = row.edition;
        CreateRoom();
        const auto shown = reinterpret_cast<HICON>(::SendMessageW(frame->m_hWnd, WM_GETICON, ICON_BIG, 0));
        // Shared icons of one resource are one handle.
        const auto wanted =
            static_cast<HICON>(::LoadImageW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(row.icon),
                                            IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
        // Without this check, two null handles would compare equal and the row would pass.
        ASSERT_NE(wanted, nullptr);
        EXPECT_EQ(shown, wanted);
    }
    session->playerMode = session->avSettingMode = 0;
    const wchar_t muiCache[] = L"Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache";
    // The value's name is the program path stored above as ProgramPath.
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, muiCache, program.c_str(), L""), L"Brenlo Rooms");
    // The machine-wide value is written where the user may (it may not outside a test prefix).
    const std::wstring classes = L"SOFTWARE\\Classes\\Applications\\VelmoraFrameSettingsTest.exe";
    // The comparison is on exact text, forward slashes included.
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, classes.c_str(), L"TaskbarGroupIcon", L""),
              folder->Path() + L"/skin/GroupIcon.ico");
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, classes.c_str());
    // MUICache is shared with other programs, so only this one value is deleted, not the key.
    if (HKEY key = nullptr;
        ::RegOpenKeyExW(HKEY_CURRENT_USER, muiCache, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        ::RegDeleteValueW(key, program.c_str());
        ::RegCloseKey(key);
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, session->AppRegistryKey().c_str());
}
