// Text lookups, menu and tooltip texts, the phone book, allocation and folder helpers, and the
// skin pictures of the session object.
#include "IConfDlg.h"
#include "people/PhoneBook.h"

#include "classlib/Format.h"
#include "classlib/WinApp.h"
#include "people/PeopleWindows.h"
#include "shell/MenuCH.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"

#include <ole2.h>
#include <olectl.h>

#include <cstring>
#include <memory>
#include <new>

// The leading :: picks the free function; without it the name would resolve to this member and the
// call would recurse without end.
void IConfDlg::ParseTextTable(LanguageTextTable &map, const wchar_t *text) {
    ::ParseTextTable(map, text);
}

// Does the same lookup as LoadText but writes into the caller's string, whose earlier content is
// always replaced.
void IConfDlg::GetText(const std::wstring &key, std::wstring &text) const {
    text = LookUpText(textTable, key);
}

std::wstring IConfDlg::LoadText(const std::wstring &key) const {
    return LookUpText(textTable, key);
}

// Lets code without a session pointer look up a text. While g_pConfDlg is null the result is an
// empty string, so callers must cope with a blank text.
std::wstring SessionText(const wchar_t *key) {
    return g_pConfDlg ? g_pConfDlg->LoadText(key) : std::wstring();
}

// Section 0xFFFF means that the key is used as it stands; any other section is put in front as a
// decimal number. Section 3 with key "Width" looks up "3_Width", while 0xFFFF looks up "Width".
void IConfDlg::GetLayoutValue(const std::wstring &key, std::wstring &value, WORD section) const {
    const std::wstring full = section == 0xFFFF ? key : classlib::Format(L"%d_", section) + key;
    value = LookUpText(iniSections, full);
}

BOOL IConfDlg::AppendMenuText(HMENU menu, UINT id, const std::wstring &key, HBITMAP bitmap) {
    return menu ? AppendMenuItem(menu, id, LoadText(key), bitmap) : FALSE;
}

BOOL IConfDlg::AppendMenuText(CMenuCH *menu, UINT id, const std::wstring &key, UINT bitmapId) {
    return menu ? AppendMenuItem(menu, id, LoadText(key), bitmapId) : FALSE;
}

// The result tells only whether the item was added: a picture that can't be set still gives TRUE,
// and the item then shows its text alone.
BOOL IConfDlg::AppendMenuItem(HMENU menu, UINT id, const std::wstring &text, HBITMAP bitmap) {
    if (!menu || !::AppendMenuW(menu, MF_STRING, id, text.c_str()))
        return FALSE;
    if (bitmap) {
        // The item's own picture beside its text, not a check-mark bitmap.
        MENUITEMINFOW item = {};
        item.cbSize = sizeof(item);
        // Only the picture is marked as valid, so the text and id just appended stay untouched.
        // The menu keeps the bare handle, so the bitmap must live as long as the menu shows it.
        item.fMask = MIIM_BITMAP;
        item.hbmpItem = bitmap;
        ::SetMenuItemInfoW(menu, id, FALSE, &item);
    }
    return TRUE;
}

BOOL IConfDlg::AppendMenuItem(CMenuCH *menu, UINT id, const std::wstring &text, UINT bitmapId) {
    return menu && menu->AppendItem(MF_STRING, id, text.c_str(), bitmapId, 0, 0) ? TRUE : FALSE;
}

// An empty pattern counts as not contained, although find would report a match at position 0.
BOOL IConfDlg::ContainsText(const std::wstring &text, const std::wstring &pattern) {
    return !pattern.empty() && text.find(pattern) != std::wstring::npos ? TRUE : FALSE;
}

BOOL IConfDlg::AddToolTipText(HWND toolTip, HWND tool, const std::wstring &key) {
    if (!toolTip || !tool)
        return FALSE;
    std::wstring text = LoadText(key);
    TTTOOLINFOW info = {};
    info.cbSize = sizeof(info);
    // TTF_IDISHWND makes uId a window handle instead of a number, and TTF_SUBCLASS lets the
    // tooltip watch the tool's mouse messages itself, so no code has to relay them.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = ::GetParent(tool);
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    // lpszText wants a writable pointer, hence the local copy. It stays alive for the whole call
    // because SendMessageW returns only after the tooltip has handled the message.
    info.lpszText = text.data();
    return ::SendMessageW(toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

// Returns the entries in text order, duplicates included; null text gives an empty list. For
// example "Front Desk = 12 34;2" followed by a line end becomes the key "FrontDesk" with "12 34"
// and "2".
std::vector<IConfDlg::PhoneBookEntry> IConfDlg::ParsePhoneBookEntries(const wchar_t *text) {
    // The line syntax of the text table, but ';' is data (it separates number and type), there
    // is no byte-order mark test, and sections are read but not used.
    std::vector<PhoneBookEntry> entries;
    if (!text)
        return entries;
    const std::wstring all = text;
    size_t pos = 0;
    while (pos < all.size()) {
        const size_t eol = all.find(L'\n', pos);
        const bool hasLineEnd = eol != std::wstring::npos;
        const std::wstring line = all.substr(pos, hasLineEnd ? eol - pos : std::wstring::npos);
        // After a last line without a line end, pos lands on the text's size, which ends the loop.
        pos = hasLineEnd ? eol + 1 : all.size();
        // A section line is recognised only by '[' in its very first column.
        if (!line.empty() && line[0] == L'[')
            continue;
        const size_t equals = line.find(L'=');
        if (equals == std::wstring::npos)
            continue;
        // Blanks are dropped everywhere in the key, inside it as well, so lookups by key must use
        // the form without spaces.
        std::wstring key;
        for (size_t i = 0; i < equals; ++i)
            if (line[i] != L'\t' && line[i] != L' ' && line[i] != L'\r')
                key += line[i];
        // Spaces inside the value survive, but further '=' signs are dropped: "a=b=c" gives the
        // value "bc". Dropping '\r' here also takes care of Windows line ends.
        std::wstring value;
        for (size_t i = equals + 1; i < line.size(); ++i)
            if (line[i] != L'=' && line[i] != L'\t' && line[i] != L'\r')
                value += line[i];
        // Outer spaces are trimmed only on a line that ended in '\n'; an unterminated last line
        // keeps them.
        if (hasLineEnd) {
            const size_t first = value.find_first_not_of(L' ');
            const size_t last = value.find_last_not_of(L' ');
            value = first == std::wstring::npos ? std::wstring() : value.substr(first, last - first + 1);
        }
        if (key.empty() || value.empty())
            continue;
        // Only the first ';' splits: "12;3;4" gives "12" and "3;4". Without one, substr(0, npos)
        // takes the whole value and the last field stays empty.
        const size_t semicolon = value.find(L';');
        entries.push_back({key, value.substr(0, semicolon),
                           semicolon == std::wstring::npos ? std::wstring() : value.substr(semicolon + 1)});
    }
    return entries;
}

// Hands the parsed entries straight to the call dialog and keeps no copy. If the room frame or its
// dialog does not exist yet, they are logged by count and dropped, so the text must be parsed
// again once the dialog is there.
void IConfDlg::ParsePhoneBook(const wchar_t *text) {
    const std::vector<phonebook::Entry> entries = phonebook::Parse(text ? text : L"");
    AddLog(LOG_DEBUG, L"[ParsePhoneBook] %d entries", static_cast<int>(entries.size()));
    if (!roomFrame || !roomFrame->callDlg)
        return;
    for (const phonebook::Entry &entry : entries)
        roomFrame->callDlg->AddPhoneBookEntry(entry.kind, entry.name, entry.number);
}

// Empties the folder depth first and then removes it, since RemoveDirectoryW only takes empty
// folders. The empty-string test matters: the search pattern would otherwise become "\*.*", the
// root of the current drive. An entry that can't be deleted does not stop the rest, but its parent
// folders then stay.
void IConfDlg::DeleteDirectoryTree(const wchar_t *folder) {
    if (!folder || !*folder)
        return;
    // A link (junction or symbolic link) is never followed: what it points at is not ours.
    const DWORD rootAttributes = ::GetFileAttributesW(folder);
    if (rootAttributes != INVALID_FILE_ATTRIBUTES && (rootAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        ::AddLog(LOG_ERROR, L"[DeleteDirectoryTree] %s is a link to elsewhere: left as it is", folder);
        return;
    }
    const std::wstring base = folder;
    WIN32_FIND_DATAW entry;
    classlib::UniqueFindHandle find(::FindFirstFileW(classlib::Format(L"%s\\*.*", folder).c_str(), &entry));
    if (find) {
        do {
            const std::wstring name = entry.cFileName;
            // Following these two would recurse into the same folder or climb to its parent.
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = base + L"\\" + name;
            // This test has to come before the directory test, because a junction carries both
            // attributes and would otherwise be entered and its target emptied.
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                // The link goes as itself; its target stays.
                if (!((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? ::RemoveDirectoryW(path.c_str())
                                                                         : ::DeleteFileW(path.c_str())))
                    ::AddLog(LOG_ERROR, L"[DeleteDirectoryTree] the link %s stays (%lu)", path.c_str(),
                           ::GetLastError());
            } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteDirectoryTree(path.c_str());
                ::RemoveDirectoryW(path.c_str());
            } else {
                ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(path.c_str());
            }
        } while (::FindNextFileW(find.Get(), &entry));
    }
    // The search handle is closed first, as an open one keeps the folder from being removed.
    find.Reset();
    ::RemoveDirectoryW(folder);
}

// A null name leaves a path ending in the folder's slash; LoadPictureFile can't open that as a
// file, so LoadSkinImageBits falls back to the resource.
std::wstring IConfDlg::SkinFilePath(const wchar_t *fileName) const {
    return programFolder +
           classlib::Format(L"%s/%s", playerMode ? L"/skinplay" : L"/skin", fileName ? fileName : L"");
}

namespace {
// Local owners: one COM picture, one DC from GetDC, one bitmap.
struct PictureRef {
    // Holds one reference, released by the destructor. Pass the owner by reference: a copy would
    // release the same picture twice.
    IPicture *p = nullptr;
    ~PictureRef() {
        if (p)
            p->Release();
    }
};

bool LoadPictureBytes(const void *bytes, size_t size, PictureRef &picture) {
    if (!bytes || size == 0)
        return false;
    // CreateStreamOnHGlobal needs movable memory, so the bytes are copied into a block of their
    // own, which also lets the caller's buffer go right after the call.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory)
        return false;
    void *target = ::GlobalLock(memory);
    if (!target) {
        ::GlobalFree(memory);
        return false;
    }
    std::memcpy(target, bytes, size);
    ::GlobalUnlock(memory);
    IStream *stream = nullptr;
    // The stream frees the memory when it is released.
    if (FAILED(::CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        ::GlobalFree(memory);
        return false;
    }
    const HRESULT hr = ::OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                                        reinterpret_cast<void **>(&picture.p));
    // The local reference is given up whether or not the load worked; with it goes the memory
    // block, unless the picture still holds the stream.
    stream->Release();
    return SUCCEEDED(hr) && picture.p;
}

bool LoadPictureFile(const std::wstring &path, PictureRef &picture) {
    classlib::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    LARGE_INTEGER size{};
    // Skin pictures are small; anything past 64 MiB is not a skin picture.
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > (64ll << 20))
        return false;
    std::vector<BYTE> bytes(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // A short read counts as a failure, so a truncated file is never decoded. The 64 MiB limit
    // above keeps the size within the DWORD here and the LONG of OleLoadPicture.
    if (!::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
        read != bytes.size())
        return false;
    return LoadPictureBytes(bytes.data(), bytes.size(), picture);
}

// A skin picture wider or taller than this is refused; it also keeps the byte count in 32 bits.
constexpr int kMaxPictureSide = 8192;

bool LoadPictureResource(UINT id, PictureRef &picture) {
    const HMODULE module = classlib::AfxGetResourceHandle();
    const HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"BACKIMAGE");
    const HGLOBAL data = info ? ::LoadResource(module, info) : nullptr;
    const void *bytes = data ? ::LockResource(data) : nullptr;
    return bytes && LoadPictureBytes(bytes, ::SizeofResource(module, info), picture);
}
} // namespace

// Draws the skin picture into a display-compatible bitmap and hands its pixels out as a new[]
// array that the caller must free with delete[]. On entry *bits must be null or such an array. On
// failure both *bits and *infoOut keep their old content.
BOOL IConfDlg::LoadSkinImageBits(UINT resourceId, const wchar_t *fileName, BYTE **bits,
                                 BITMAPINFOHEADER *infoOut, SIZE useSize) {
    if (!bits)
        return FALSE;
    PictureRef picture;
    const std::wstring path = SkinFilePath(fileName);
    // The file in the skin folder wins over the built-in resource; a missing or unreadable file
    // leaves picture empty for the second attempt.
    const bool fromFile =
        ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES && LoadPictureFile(path, picture);
    if (!fromFile && !LoadPictureResource(resourceId, picture)) {
        AddLog(LOG_ERROR, L"[LoadSkinImageBits] neither %s nor BACKIMAGE %u could be loaded", path.c_str(),
               resourceId);
        return FALSE;
    }
    OLE_XSIZE_HIMETRIC himetricWidth = 0;
    OLE_YSIZE_HIMETRIC himetricHeight = 0;
    picture.p->get_Width(&himetricWidth);
    picture.p->get_Height(&himetricHeight);

    const HWND main = MainWindow();
    // With no main window this is the DC of the whole screen. ReleaseDC at the end needs the same
    // window handle.
    const HDC screen = ::GetDC(main);
    if (!screen)
        return FALSE;
    // The size it is used at, else the picture's natural size in pixels of this display.
    const bool scaled = useSize.cx > 0 && useSize.cy > 0;
    // HIMETRIC counts 2540 units to the inch: a width of 1270 at 96 dpi gives 48 pixels. A size of
    // zero, as when get_Width fails, creates no bitmap and ends in FALSE.
    const int width = scaled ? useSize.cx : ::MulDiv(himetricWidth, ::GetDeviceCaps(screen, LOGPIXELSX), 2540);
    const int height = scaled ? useSize.cy : ::MulDiv(himetricHeight, ::GetDeviceCaps(screen, LOGPIXELSY), 2540);
    BOOL ok = FALSE;
    const HDC memory = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap =
        width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide
            ? ::CreateCompatibleBitmap(screen, width, height)
            : nullptr;
    if (memory && bitmap) {
        const HGDIOBJ old = ::SelectObject(memory, bitmap);
        // HIMETRIC runs upwards: the source starts at the picture's bottom with a negative height.
        picture.p->Render(memory, 0, 0, width, height, 0, himetricHeight, himetricWidth, -himetricHeight,
                          nullptr);
        ::SelectObject(memory, old);

        // GetDIBits writes colour masks or a palette behind the header, so the buffer has room for
        // three masks and 256 colours. The bitmap was deselected before this because GetDIBits
        // requires it.
        std::vector<BYTE> infoBytes(sizeof(BITMAPINFOHEADER) + 3 * sizeof(RGBQUAD) + 256 * sizeof(RGBQUAD));
        auto *info = reinterpret_cast<BITMAPINFO *>(infoBytes.data());
        info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        // First ask for the format of the display-compatible bitmap, then for its bits.
        if (::GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), nullptr, info, DIB_RGB_COLORS)) {
            if (info->bmiHeader.biBitCount >= 16)
                info->bmiHeader.biCompression = BI_BITFIELDS;
            // Rows are padded to whole 32-bit units: 101 pixels at 16 bits are 1616 bits, which
            // round up to 51 units or 204 bytes.
            const DWORD stride = ((static_cast<DWORD>(width) * info->bmiHeader.biBitCount + 31) / 32) * 4;
            const DWORD imageSize = stride * static_cast<DWORD>(height);
            info->bmiHeader.biSizeImage = imageSize;
            // Read out top-down, so the caller's rows run from the picture's top.
            info->bmiHeader.biHeight = -height;
            // The array is always sized here, from the same count the caller is told: an array
            // handed in has an unknown size, so it is replaced.
            std::unique_ptr<BYTE[]> out(new (std::nothrow) BYTE[imageSize]);
            if (out && ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), out.get(), info, DIB_RGB_COLORS)) {
                if (infoOut) {
                    *infoOut = info->bmiHeader;
                    // The caller gets a positive height although the rows run from the top, so the
                    // sign says nothing about row order here.
                    infoOut->biHeight = height;
                    infoOut->biSizeImage = imageSize;
                }
                // The old array goes only once the new one is filled, so a failed read leaves the
                // caller's picture usable.
                delete[] *bits;
                *bits = out.release();
                ok = TRUE;
            }
        }
    }
    if (bitmap)
        ::DeleteObject(bitmap);
    if (memory)
        ::DeleteDC(memory);
    ::ReleaseDC(main, screen);
    return ok;
}
