/*
 * These tests cover the text the session shows and the pictures it loads: section-and-key tables,
 * menu and tooltip texts, the phone book, the skin folders with their built-in fallback, and the
 * taskbar name file. Text tests parse a literal string and read it back, often through a real menu
 * or tooltip control, so that what Windows holds is checked too. Picture tests write files into a
 * temporary program folder and compare single pixels. Those that need the built-in pictures first
 * load the language library, make it the resource handle and start OLE, then undo both at the end.
 */
#include "SessionFixture.h"
#include "TestSupport.h"

#include "classlib/WinApp.h"
#include "library/IniStringTable.h"
#include "shell/MenuCH.h"

#include <gtest/gtest.h>

#include <ole2.h>

#include <string>

using testsupport::TempFolder;

namespace {
// The length comes from the string and not from a terminator, so picture data with zero bytes is
// written whole. An ASSERT returns from this helper alone: the calling test is marked as failed
// but runs on.
void WriteBytes(const std::wstring &path, const std::string &bytes) {
    classlib::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    ASSERT_TRUE(file);
    ASSERT_TRUE(::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
}
} // namespace

TEST(TextTable, LookupsMenusAndTooltips) {
    TestConfDlg session;
    // A key is stored under its section name, an underscore and itself, so A in [IDS] becomes
    // IDS_A. Spaces around the value are trimmed, and the menu text ends at the semicolon, leaving
    // "Open".
    IConfDlg::ParseTextTable(session.textTable, L"[IDS]\nA = x y \n[IDMS]\nOPEN=Open;menu\n");
    // The old content shows that GetText overwrites its output even on a miss, so a caller never
    // keeps the text of an earlier lookup.
    std::wstring text = L"stale";
    session.GetText(L"IDS_A", text);
    EXPECT_EQ(text, L"x y");
    session.GetText(L"IDS_MISSING", text);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(session.LoadText(L"A"), L""); // a key written in a section is not found bare
    // A second parse into a filled table changes nothing.
    IConfDlg::ParseTextTable(session.textTable, L"[IDS]\nA=other\n");
    EXPECT_EQ(session.LoadText(L"IDS_A"), L"x y");

    const HMENU menu = ::CreatePopupMenu();
    ASSERT_TRUE(session.AppendMenuText(menu, 32972, L"IDMS_OPEN"));
    wchar_t item[32] = {};
    ::GetMenuStringW(menu, 32972, item, 32, MF_BYCOMMAND);
    EXPECT_STREQ(item, L"Open");
    ::DestroyMenu(menu);

    // The tooltip window class exists only after the common controls are initialised; without this
    // step the window creation below would fail.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    classlib::UniqueWindow tip(::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0,
                                                 0, 0, session.window.Get(), nullptr,
                                                 ::GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(tip);
    classlib::UniqueWindow button(::CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD, 0, 0, 10, 10,
                                                    session.window.Get(), nullptr,
                                                    ::GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(session.AddToolTipText(tip.Get(), button.Get(), L"IDMS_OPEN"));
    wchar_t tipText[64] = {};
    TTTOOLINFOW info = {};
    info.cbSize = sizeof(info);
    // The tool is identified by the button's handle together with its parent window. The query has
    // to name both in the same way as the registration, or the control finds no tool and leaves
    // the buffer empty.
    info.uFlags = TTF_IDISHWND;
    info.hwnd = session.window.Get();
    info.uId = reinterpret_cast<UINT_PTR>(button.Get());
    info.lpszText = tipText;
    ::SendMessageW(tip.Get(), TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(tipText, L"Open");
}

TEST(TextTable, ContainsTextIsCaseSensitiveAndAnEmptyPatternNeverMatches) {
    // The brackets belong to the pattern, so section 3 is not found inside "[13]". The empty
    // pattern differs from a standard string search, which would report a match at position 0.
    const struct {
        const wchar_t *text, *pattern;
        BOOL found;
    } cases[] = {
        {L"C:\\Program\\Dialex_Ger.dll", L"Dialex_Ger", TRUE},
        {L"C:\\Program\\dialex_ger.dll", L"Dialex_Ger", FALSE},
        {L"[3]\nVideoCount=4", L"[3]", TRUE},
        {L"[13]", L"[3]", FALSE},
        {L"abc", L"abc", TRUE},
        {L"abc", L"abcd", FALSE},
        {L"abc", L"", FALSE},
        {L"", L"", FALSE},
        {L"", L"a", FALSE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IConfDlg::ContainsText(c.text, c.pattern), c.found) << c.text << " / " << c.pattern;
}

TEST(TextTable, AReadyMenuTextIsAppendedAsGivenWithItsPicture) {
    TestConfDlg session;
    IConfDlg::ParseTextTable(session.textTable, L"[IDMS]\nOPEN=Open\n");
    const HMENU menu = ::CreatePopupMenu();
    ASSERT_NE(menu, nullptr);
    // A one-bit row of 8 pixels takes one byte and is padded to two, so four rows need these 8
    // bytes.
    const BYTE bits[8] = {};
    classlib::UniqueBitmap picture(::CreateBitmap(8, 4, 1, 1, bits));
    ASSERT_TRUE(picture);
    // A ready text is not looked up, even when it reads like a key.
    ASSERT_TRUE(IConfDlg::AppendMenuItem(menu, 5, L"5 pixel", picture.Get()));
    ASSERT_TRUE(IConfDlg::AppendMenuItem(menu, 6, L"IDMS_OPEN"));
    // The cast chooses between the overloads for a menu handle and for a CMenuCH pointer, since a
    // bare nullptr fits both. Either form answers a null menu with FALSE.
    EXPECT_FALSE(IConfDlg::AppendMenuItem(static_cast<HMENU>(nullptr), 7, L"x"));
    const struct {
        UINT id;
        const wchar_t *text;
        HBITMAP picture;
    } items[] = {{5, L"5 pixel", picture.Get()}, {6, L"IDMS_OPEN", nullptr}};
    for (const auto &item : items) {
        wchar_t text[32] = {};
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        // Windows keeps an item's picture apart from its check mark pictures, so both are queried:
        // the bitmap has to arrive in the first and leave the second empty.
        info.fMask = MIIM_STRING | MIIM_BITMAP | MIIM_CHECKMARKS;
        info.dwTypeData = text;
        // On input this is the room in the text buffer, and the call replaces it with the length
        // of the text. That is why the structure is built anew for each item.
        info.cch = 32;
        ASSERT_TRUE(::GetMenuItemInfoW(menu, item.id, FALSE, &info)) << item.id;
        EXPECT_STREQ(text, item.text);
        EXPECT_EQ(info.hbmpItem, item.picture) << "the item's own picture";
        EXPECT_EQ(info.hbmpChecked, nullptr) << "not a check mark";
    }
    // The key's form goes through the same append.
    ASSERT_TRUE(session.AppendMenuText(menu, 8, L"IDMS_OPEN", picture.Get()));
    MENUITEMINFOW keyed = {};
    keyed.cbSize = sizeof(keyed);
    keyed.fMask = MIIM_BITMAP;
    ASSERT_TRUE(::GetMenuItemInfoW(menu, 8, FALSE, &keyed));
    EXPECT_EQ(keyed.hbmpItem, picture.Get());
    ::DestroyMenu(menu);

    CMenuCH kit;
    ASSERT_TRUE(IConfDlg::AppendMenuItem(&kit, 30, L"30 pixel"));
    EXPECT_FALSE(IConfDlg::AppendMenuItem(static_cast<CMenuCH *>(nullptr), 1, L"x"));
    // An owner-drawn item is painted by the program, so its text is read from the CMenuCH's own
    // list, while the id and the type come from the Windows menu.
    ASSERT_EQ(kit.Items().size(), 1u);
    EXPECT_STREQ(kit.Items()[0]->text, L"30 pixel");
    MENUITEMINFOW drawn = {};
    drawn.cbSize = sizeof(drawn);
    drawn.fMask = MIIM_FTYPE | MIIM_ID;
    // TRUE makes the 0 a position and not a command id, so the id 30 can be read as a result.
    ASSERT_TRUE(::GetMenuItemInfoW(kit.m_hMenu, 0, TRUE, &drawn));
    EXPECT_EQ(drawn.wID, 30u);
    EXPECT_TRUE(drawn.fType & MFT_OWNERDRAW);
}

TEST(TextTable, LayoutKeysByNumberedSection) {
    TestConfDlg session;
    // The first line stands before any section header and is the one reached with section number
    // 0xFFFF, which gives 9.
    IConfDlg::ParseTextTable(session.iniSections, L"VideoCount=9\n[3]\nVideoCount=4\n");
    std::wstring value;
    session.GetLayoutValue(L"VideoCount", value, 3);
    EXPECT_EQ(value, L"4");
    session.GetLayoutValue(L"VideoCount", value, 0xFFFF);
    EXPECT_EQ(value, L"9");
    // Section 5 does not exist, and the answer is empty: there is no fallback to the value before
    // the sections.
    session.GetLayoutValue(L"VideoCount", value, 5);
    EXPECT_EQ(value, L"");
}

TEST(TextTable, PhoneBookKeepsSemicolonsAsFields) {
    const auto entries =
        IConfDlg::ParsePhoneBookEntries(L"[BOOK]\nAnn = 1;2 \nBob=555\nno value\n=7\nEve=3;4;5 ");
    // Five lines follow the header, but the one without an equals sign and the one without a name
    // are skipped, which leaves three entries.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, L"Ann");
    EXPECT_EQ(entries[0].number, L"1");
    EXPECT_EQ(entries[0].type, L"2");
    EXPECT_EQ(entries[1].number, L"555");
    EXPECT_EQ(entries[1].type, L"");
    // The last line has no line end: its value keeps its spaces.
    EXPECT_EQ(entries[2].number, L"3");
    // Only the first semicolon divides number from type, so 3;4;5 gives the number 3 and keeps the
    // second semicolon inside the type.
    EXPECT_EQ(entries[2].type, L"4;5 ");
    EXPECT_TRUE(IConfDlg::ParsePhoneBookEntries(nullptr).empty());
}

TEST(TextTable, DeleteDirectoryTreeRemovesNestedContent) {
    TempFolder temp;
    const std::wstring root = temp.File(L"BLBoard");
    ASSERT_TRUE(::CreateDirectoryW(root.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((root + L"\\pages").c_str(), nullptr));
    WriteBytes(root + L"\\a.txt", "a");
    WriteBytes(root + L"\\pages\\b.txt", "b");
    IConfDlg::DeleteDirectoryTree(root.c_str());
    // Windows removes a folder only when it is empty, so a missing root shows that the file, the
    // subfolder and the file inside it went first.
    EXPECT_EQ(::GetFileAttributesW(root.c_str()), INVALID_FILE_ATTRIBUTES);
    IConfDlg::DeleteDirectoryTree(L""); // nothing happens
}

namespace {
struct RecordingPicture {
    std::wstring loaded;
    int LoadFromFile(const wchar_t *path) {
        loaded = path;
        return 7;
    }
};
} // namespace

TEST(SkinImages, FileFromTheSkinFolderOrSkinplayInPlayerMode) {
    TempFolder program;
    ASSERT_TRUE(::CreateDirectoryW(program.File(L"skin").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(program.File(L"skinplay").c_str(), nullptr));
    program.Touch(L"skin\\title.bmp");
    TestConfDlg session;
    session.programFolder = program.Path();
    RecordingPicture picture;
    EXPECT_EQ(session.LoadSkinImage(L"title.bmp", &picture), 7);
    // The path is compared as text, forward slashes included. Windows accepts them, although the
    // file was created with a backslash.
    EXPECT_EQ(picture.loaded, program.Path() + L"/skin/title.bmp");
    // A player never looks in "skin": its own folder lacks the file, so nothing loads.
    session.playerMode = 1;
    RecordingPicture player;
    // The result is 0 and no path was recorded, so a missing file is noticed before the picture
    // object is called.
    EXPECT_EQ(session.LoadSkinImage(L"title.bmp", &player), 0);
    EXPECT_TRUE(player.loaded.empty());
    program.Touch(L"skinplay\\title.bmp");
    EXPECT_EQ(session.LoadSkinImage(L"title.bmp", &player), 7);
    EXPECT_EQ(player.loaded, program.Path() + L"/skinplay/title.bmp");
}

namespace {
// The colour of pixel x of row y of bits read out at the display's depth, as 0xRRGGBB.
DWORD PixelAt(const BYTE *bits, const BITMAPINFOHEADER &info, int x, int y) {
    // Rows are padded to four bytes: 806 pixels of 24 bits are 2418 bytes of colour but occupy
    // 2420. Without the padding, each further row would be read a little more out of place.
    const DWORD stride = ((static_cast<DWORD>(info.biWidth) * info.biBitCount + 31) / 32) * 4;
    const BYTE *p = bits + stride * static_cast<DWORD>(y) + static_cast<DWORD>(x) * info.biBitCount / 8;
    // The bytes lie in the order blue, green, red, so the third becomes the high part. This reads
    // three bytes per pixel and so needs a depth of at least 24 bits.
    return static_cast<DWORD>(p[0] | p[1] << 8 | p[2] << 16);
}
} // namespace

TEST(SkinImages, BitsFromTheFileElseFromTheBuiltInPicture) {
    classlib::UniqueModule library(::LoadLibraryExW(L"Dialex_Eng.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(library);
    classlib::AfxSetResourceHandle(library.Get());
    ASSERT_EQ(::OleInitialize(nullptr), S_OK);
    TempFolder program;
    TestConfDlg session;
    session.programFolder = program.Path();

    // No skin file: the "BACKIMAGE" picture 30001 (4 x 8, red top row, blue bottom row).
    BYTE *bits = nullptr;
    BITMAPINFOHEADER info = {};
    // On success the caller owns the array and must free it with delete[]; the header describes
    // the size and depth needed to walk through it.
    ASSERT_TRUE(session.LoadSkinImageBits(30001, L"stripes.bmp", &bits, &info));
    std::unique_ptr<BYTE[]> owned(bits);
    ASSERT_GE(info.biBitCount, 24);
    EXPECT_EQ(info.biWidth, 4);
    EXPECT_EQ(info.biHeight, 8);
    // Row 0 is the first row in memory. The red stripe is expected there and the blue one in row
    // 7, with biHeight reported as a positive 8, so the sign of the height must not be used to
    // guess the row order.
    EXPECT_EQ(PixelAt(bits, info, 0, 0), 0xFF0000u);
    EXPECT_EQ(PixelAt(bits, info, 3, 7), 0x0000FFu);
    EXPECT_EQ(PixelAt(bits, info, 1, 4), 0x008000u);

    // A skin file wins over the built-in picture: the grey one under the stripes' name.
    ASSERT_TRUE(::CreateDirectoryW(program.File(L"skin").c_str(), nullptr));
    const HRSRC res = ::FindResourceW(library.Get(), MAKEINTRESOURCEW(10452), L"BACKIMAGE");
    ASSERT_NE(res, nullptr);
    // The resource holds a complete picture file, so its bytes can be written to disk unchanged.
    // The locked pointer stays valid while the library is loaded and is not freed separately.
    const auto *bytes = static_cast<const char *>(::LockResource(::LoadResource(library.Get(), res)));
    WriteBytes(program.File(L"skin\\stripes.bmp"), std::string(bytes, ::SizeofResource(library.Get(), res)));
    BYTE *fromFile = nullptr;
    ASSERT_TRUE(session.LoadSkinImageBits(30001, L"stripes.bmp", &fromFile, &info));
    std::unique_ptr<BYTE[]> ownedFile(fromFile);
    // Without a requested size the picture keeps its own, so a width of 16 in place of 4 already
    // tells the file from the built-in stripes.
    EXPECT_EQ(info.biWidth, 16);
    EXPECT_EQ(PixelAt(fromFile, info, 0, 0), 0x808080u);

    // Neither source: FALSE, nothing allocated.
    BYTE *none = nullptr;
    // The id has no resource and the folder has no such file, so both sources fail. The header
    // argument is optional and is left out here.
    EXPECT_FALSE(session.LoadSkinImageBits(30999, L"missing.bmp", &none));
    EXPECT_EQ(none, nullptr);
    ::OleUninitialize();
    // The library is unloaded when the test ends, so the global handle is cleared while it is
    // still valid.
    classlib::AfxSetResourceHandle(nullptr);
}

TEST(SkinImages, PlaceholdersAreDrawnAtTheSizeThePanesUseWhateverTheSkinPicturesSize) {
    classlib::UniqueModule library(::LoadLibraryExW(L"Dialex_Eng.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(library);
    classlib::AfxSetResourceHandle(library.Get());
    ASSERT_EQ(::OleInitialize(nullptr), S_OK);
    TempFolder program;
    TestConfDlg session;
    session.programFolder = program.Path();
    // A skin "stopcam640_black.gif" of 4 x 8 (the striped picture's bytes; the loader reads any kind).
    ASSERT_TRUE(::CreateDirectoryW(program.File(L"skin").c_str(), nullptr));
    const HRSRC res = ::FindResourceW(library.Get(), MAKEINTRESOURCEW(30001), L"BACKIMAGE");
    ASSERT_NE(res, nullptr);
    const auto *bytes = static_cast<const char *>(::LockResource(::LoadResource(library.Get(), res)));
    WriteBytes(program.File(L"skin\\stopcam640_black.gif"),
               std::string(bytes, ::SizeofResource(library.Get(), res)));

    // The first case has the small skin file written above; the second has none in the skin folder
    // and falls back to the built-in picture. Both must come out at the fixed size of their buffer
    // slot.
    struct Case {
        size_t buffer;
        UINT id;
        const wchar_t *file;
        LONG width, height;
    } const cases[] = {{2, 11192, L"stopcam640_black.gif", 640, 480}, {11, 11194, L"stopcam806_black.gif", 806, 470}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.buffer);
        ASSERT_TRUE(session.LoadPlaceholder(c.buffer, c.id, c.file));
        const SIZE size = IConfDlg::PlaceholderSize(c.buffer);
        EXPECT_EQ(size.cx, c.width);
        EXPECT_EQ(size.cy, c.height);
        // The byte count handed on covers exactly the rows of the size the panes pass.
        BYTE *again = nullptr;
        BITMAPINFOHEADER info{};
        // The same picture is loaded again at the placeholder's size, because the session keeps
        // just a byte count to compare and the header is needed to work out what that count should
        // be.
        ASSERT_TRUE(session.LoadSkinImageBits(c.id, c.file, &again, &info, size));
        std::unique_ptr<BYTE[]> owned(again);
        EXPECT_EQ(info.biWidth, c.width);
        EXPECT_EQ(info.biHeight, c.height);
        const long stride = ((c.width * info.biBitCount + 31) / 32) * 4;
        // At 32 bits per pixel, for instance, a 640-pixel row takes 2560 bytes and 480 rows take
        // 1,228,800. The count depends on the display's depth, so it is computed here and not
        // written as a constant.
        EXPECT_EQ(session.imageBufferBytes[c.buffer], stride * c.height);
        EXPECT_EQ(static_cast<long>(info.biSizeImage), stride * c.height);
    }
    // The skin picture stretched: red on top, blue at the bottom of the whole 640 x 480.
    BITMAPINFOHEADER info{};
    BYTE *bits = nullptr;
    ASSERT_TRUE(session.LoadSkinImageBits(11192, L"stopcam640_black.gif", &bits, &info, SIZE{640, 480}));
    // A second load into the same pointer replaces the array rather than writing into it.
    BYTE *first = bits;
    ASSERT_TRUE(session.LoadSkinImageBits(11192, L"stopcam640_black.gif", &bits, &info, SIZE{640, 480}));
    std::unique_ptr<BYTE[]> owned(bits);
    EXPECT_NE(bits, first);
    EXPECT_EQ(PixelAt(bits, info, 0, 0), 0xFF0000u);
    // Stretching 4 x 8 to 640 x 480 makes each source pixel 160 wide and 60 high. The opposite
    // corners lie well inside the red and blue stripes, so they keep pure colours however the
    // edges are blended.
    EXPECT_EQ(PixelAt(bits, info, 639, 479), 0x0000FFu);
    ::OleUninitialize();
    classlib::AfxSetResourceHandle(nullptr);
}

TEST(IniSectionMap, TaskbarSectionsKeysAndDefaults) {
    TempFolder folder;
    const std::wstring path = folder.File(L"TaskbarName.ini");
    // The first section is read even when no section name is given, and its keys are trimmed and
    // upper-cased, so " player " becomes PLAYER. The named section keeps its keys as written,
    // which is why "Group" is not found as GROUP.
    WriteBytes(path, "[TASKBARSTRING]\n player = Record Player \n;GROUP=hidden\n#X=1\nnoequals\n=empty\n"
                     "[TASKBARNAME]\nGroup=Conference\nPLAYER=Named player\n");
    IniStringTable table;
    ASSERT_TRUE(table.Load(path.c_str(), L"TASKBARNAME", nullptr, nullptr));
    wchar_t text[64];
    // The later section replaces the upper-cased key of the first.
    EXPECT_TRUE(table.Lookup(L"PLAYER", L"Player", text, 64));
    EXPECT_STREQ(text, L"Named player");
    // The line starting with a semicolon is no entry either, or this lookup would find "hidden".
    // On a miss the default is copied to the buffer and the result is FALSE.
    EXPECT_FALSE(table.Lookup(L"GROUP", L"dflt", text, 64)); // mixed case kept: "Group" only
    EXPECT_STREQ(text, L"dflt");
    EXPECT_TRUE(table.Lookup(L"Group", L"dflt", text, 64));
    EXPECT_STREQ(text, L"Conference");
    EXPECT_FALSE(table.Lookup(L"X", L"-", text, 64));
    // Cut to the buffer, not refused.
    wchar_t small[5];
    // Five units hold four letters and the terminator, so "Conference" becomes "Conf" and the
    // lookup still counts as found.
    EXPECT_TRUE(table.Lookup(L"Group", L"", small, 5));
    EXPECT_STREQ(small, L"Conf");

    IniStringTable upperOnly;
    // Without the second section nothing replaces the first value, so the same key now gives
    // "Record Player" with its inner space kept.
    ASSERT_TRUE(upperOnly.Load(path.c_str(), nullptr, nullptr, nullptr));
    EXPECT_TRUE(upperOnly.Lookup(L"PLAYER", L"Player", text, 64));
    EXPECT_STREQ(text, L"Record Player");

    IniStringTable missing;
    EXPECT_FALSE(missing.Load(folder.File(L"none.ini").c_str(), L"TASKBARNAME", nullptr, nullptr));
    EXPECT_FALSE(missing.Load(L"", nullptr, nullptr, nullptr));
    // A table whose load failed can still be asked: it answers FALSE and supplies the default, so
    // callers get usable text without the file.
    EXPECT_FALSE(missing.Lookup(L"PLAYER", L"Player", text, 64));
    EXPECT_STREQ(text, L"Player");
}
