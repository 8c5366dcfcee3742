// Small services of the session that the room windows and the session handlers share: the
// skinned message box modal and modeless, saving a chat text, the chat colour prefix, the
// program's version text, the save folder and the release of a messenger slot.
// User-interface thread.
#include "IConfDlg.h"

#include "net/RegistryHelpers.h"
#include "shell/ClientLog.h"
#include "shell/InfoDlg2.h"
#include "shell/WindowMessages.h"

#include "classlib/Format.h"
#include "classlib/Unique.h"
#include "classlib/WinApp.h"

#include <commdlg.h>
#include <richedit.h>
#include <shlobj.h>

#include <algorithm>
#include <direct.h>
#include <memory>

namespace {

// The button layout of a box with the given count: x positions from infoBoxButtonX.
void ApplyButtonLayout(CInfoDlg2 &box, WORD buttons, const std::array<uint16_t, 6> &x) {
    // The six positions are packed by button count: index 0 for one button, 1 and 2 for two, 3 to
    // 5 for three.
    switch (buttons) {
    case 1:
        box.SetButtonLayout(1, x[0], 0, 0);
        break;
    case 2:
        box.SetButtonLayout(2, x[1], x[2], 0);
        break;
    case 3:
        box.SetButtonLayout(3, x[3], x[4], x[5]);
        break;
    default:
        break; // the box keeps its own layout
    }
}

// The rich edit control calls this repeatedly with pieces of the text; the cookie is the open file
// handle. A nonzero return stops the streaming and reaches SaveRichEditText through dwError.
DWORD CALLBACK StreamToFile(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG *written) {
    DWORD done = 0;
    const BOOL ok =
        ::WriteFile(reinterpret_cast<HANDLE>(cookie), buffer, static_cast<DWORD>(size), &done, nullptr);
    *written = static_cast<LONG>(done);
    return ok ? 0 : 1;
}

} // namespace

// Blocks until the box is answered and returns 1 for OK, 2 for Cancel and 3 for any other result.
// Without an owner the box belongs to the main dialog.
int IConfDlg::ShowMessageModal(const std::wstring &text, WORD buttons, WORD timeoutSeconds, int mode,
                               HWND owner) {
    classlib::CWnd ownerWnd; // not owned: only names the box's owner
    ownerWnd.m_hWnd = owner;
    CInfoDlg2 box(mode, text, timeoutSeconds, 0xFFFF, owner ? &ownerWnd : mainDlg);
    ApplyButtonLayout(box, buttons, infoBoxButtonX);
    const INT_PTR result = box.DoModal();
    return result == IDOK ? 1 : result == IDCANCEL ? 2 : 3;
}

namespace {
// The box deletes itself once its window is gone; null when it could not be made.
CInfoDlg2 *CreateModelessBox(IConfDlg &session, int mode, const std::wstring &text, WORD buttons, HWND parent,
                             WORD timeoutSeconds, WORD extra, std::function<void(int)> onAnswer) {
    // Held by a unique_ptr until the window exists, so a failed creation frees the box on return.
    auto box =
        std::unique_ptr<CInfoDlg2>(new (std::nothrow) CInfoDlg2(mode, text, timeoutSeconds, extra, nullptr));
    if (!box)
        return nullptr;
    // Layout and answer handler are set before the window is created, so it starts with both in
    // place.
    ApplyButtonLayout(*box, buttons, session.infoBoxButtonX);
    box->SetAnswerHandler(std::move(onAnswer));
    if (!box->CreateWithOwner(parent)) {
        session.AddLog(LOG_ERROR, L"[ShowMessageModeless] the box could not be created (%lu)",
                       ::GetLastError());
        return nullptr;
    }
    // Ownership passes to the box itself only now that its window exists; keeping it in the
    // unique_ptr would delete it twice. The returned pointer is good only as long as that window.
    CInfoDlg2 *shown = box.release();
    ::UpdateWindow(shown->m_hWnd);
    return shown;
}
} // namespace

void IConfDlg::ShowMessageModeless(int mode, const std::wstring &text, WORD buttons, HWND parent,
                                   WORD timeoutSeconds, WORD extra) {
    // No handler is passed, so the caller does not learn the answer.
    CreateModelessBox(*this, mode, text, buttons, parent, timeoutSeconds, extra, nullptr);
}

// The answer arrives later through onAnswer, while this call returns at once. The caller gets a
// window handle rather than the object, which may delete itself at any time; null means no box was
// made.
HWND IConfDlg::ShowMessageAsking(int mode, const std::wstring &text, WORD buttons, HWND parent,
                                 std::function<void(int)> onAnswer) {
    CInfoDlg2 *box = CreateModelessBox(*this, mode, text, buttons, parent, 0, 0xFFFF, std::move(onAnswer));
    return box ? box->m_hWnd : nullptr;
}

std::wstring IConfDlg::WithTxtExtension(const std::wstring &path) {
    // The comparison ignores case, so "notes.TXT" stays and "notes.log" becomes "notes.log.txt".
    // The length test comes first because a shorter path would put the pointer before its start.
    if (path.size() >= 4 && ::lstrcmpiW(path.c_str() + path.size() - 4, L".txt") == 0)
        return path;
    return path + L".txt";
}

BOOL IConfDlg::SaveChatText(HWND richEdit, HWND parent) {
    // Must start empty: the dialog takes the buffer's content as the proposed file name.
    wchar_t file[MAX_PATH] = {};
    // Pairs of description and pattern, ended by an empty pair.
    static const wchar_t kFilter[] = L"Text file (*.txt)\0*.txt\0\0";
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = parent;
    dialog.lpstrFilter = kFilter;
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrInitialDir = savePath.empty() ? nullptr : savePath.c_str();
    dialog.lpstrDefExt = L"txt";
    dialog.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
    // Cancelling and a failing dialog both end here, before any file is touched.
    if (!::GetSaveFileNameW(&dialog))
        return FALSE;
    const std::wstring path = WithTxtExtension(file);
    SaveRichEditText(richEdit, path);
    return TRUE;
}

BOOL IConfDlg::SaveRichEditText(HWND richEdit, const std::wstring &path) {
    // An existing file is emptied, and no one else can open it during the write. The handle closes
    // on every return path.
    classlib::UniqueHandle out(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) {
        AddLog(LOG_ERROR, L"[SaveChatText] cannot create %s (%lu)", path.c_str(), ::GetLastError());
        return FALSE;
    }
    // UTF-16 with its byte-order mark, so names and texts of any language survive the file.
    static const BYTE kBom[] = {0xFF, 0xFE};
    DWORD written = 0;
    // A short write counts as failure too, since half a mark would make the text unreadable.
    if (!::WriteFile(out.Get(), kBom, sizeof(kBom), &written, nullptr) || written != sizeof(kBom)) {
        AddLog(LOG_ERROR, L"[SaveChatText] cannot write %s (%lu)", path.c_str(), ::GetLastError());
        return FALSE;
    }
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(out.Get());
    stream.pfnCallback = &StreamToFile;
    ::SendMessageW(richEdit, EM_STREAMOUT, SF_TEXT | SF_UNICODE, reinterpret_cast<LPARAM>(&stream));
    // Zero unless StreamToFile reported a failed write.
    return stream.dwError == 0;
}

// Puts six hex digits before the text in the order red, green, blue: RGB(255, 128, 0) gives
// "ff8000". Colour 0 stands for the user's chat colour, so black cannot be requested through the
// argument.
void IConfDlg::AddColorPrefix(std::wstring &text, COLORREF colour) const {
    if (colour == 0)
        colour = RGB(chatColour[0], chatColour[1], chatColour[2]);
    text = classlib::Format(L"%02x%02x%02x", GetRValue(colour), GetGValue(colour), GetBValue(colour)) + text;
}

// Writes to out only on success, so a caller's text survives a missing file or one without version
// data.
BOOL IConfDlg::GetFileVersionText(const std::wstring &path, BOOL dotted, std::wstring &out) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return FALSE;
    std::unique_ptr<BYTE[]> block(new_BYTE(static_cast<int>(size)));
    if (!block || !::GetFileVersionInfoW(path.c_str(), 0, size, block.get()))
        return FALSE;
    // Points into block, which must therefore outlive the reads below.
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT fixedSize = 0;
    if (!::VerQueryValueW(block.get(), L"\\", reinterpret_cast<void **>(&fixed), &fixedSize) || !fixed ||
        fixedSize < sizeof(VS_FIXEDFILEINFO))
        return FALSE;
    const int a = HIWORD(fixed->dwFileVersionMS), b = LOWORD(fixed->dwFileVersionMS);
    const int c = HIWORD(fixed->dwFileVersionLS), d = LOWORD(fixed->dwFileVersionLS);
    out = classlib::Format(dotted ? L"%d.%d.%d.%d" : L"%d%d%d%d", a, b, c, d);
    return TRUE;
}

BOOL IConfDlg::GetAppVersion(BOOL dotted, std::wstring &out) const {
    // The program file beside the running module, by the application's executable name.
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder = module;
    const size_t slash = folder.find_last_of(L"\\/");
    // The separator is kept so that the file name can be appended directly. A path without one
    // leaves the folder empty and the name relative.
    folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
    const classlib::CWinApp *app = classlib::AfxGetApp();
    const std::wstring exeName = app && !app->m_pszAppName.empty() ? app->m_pszAppName : appName;
    return GetFileVersionText(folder + classlib::Format(L"%s.exe", exeName.c_str()), dotted, out);
}

// With given set, path is the full folder chosen and replaces the stored one. Otherwise the stored
// folder stays, and path serves only as a folder name under the user's documents when nothing is
// stored.
void IConfDlg::SetSavePath(BOOL given, const std::wstring &path) {
    const std::wstring key = classlib::Format(L"Software\\BrenloSoft\\%s\\", appName.c_str());
    savePath = ReadRegString(HKEY_CURRENT_USER, key.c_str(), L"SavePath", L"");
    if (given) {
        // The search for separators starts at index 3, past a root such as "C:\". For "C:\a\b" the
        // loop makes "C:\a" and leaves the last level to the call after the branches.
        savePath = path;
        // Every level of the folder, so a deep choice of the user exists afterwards.
        for (size_t at = savePath.find_first_of(L"\\/", 3); at != std::wstring::npos;
             at = savePath.find_first_of(L"\\/", at + 1))
            _wmkdir(savePath.substr(0, at).c_str());
    } else if (savePath.empty()) {
        wchar_t documents[MAX_PATH] = {};
        ::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents);
        savePath = classlib::Format(L"%s\\%s", documents, path.c_str());
    }
    // Fails without effect when the folder exists, so the result is ignored. It also restores a
    // stored folder that was deleted, provided its parent is still there.
    _wmkdir(savePath.c_str());
    WriteRegString(HKEY_CURRENT_USER, key.c_str(), L"SavePath", savePath.c_str());
}

void IConfDlg::ReleaseMessengerSlot(const std::wstring &id, WORD userIndex) {
    auto found = messengerPeers.end();
    // An empty id is not searched for, as it would match a peer that has no id; the user index
    // decides then, and also when the id is not found.
    if (!id.empty())
        found = std::find_if(messengerPeers.begin(), messengerPeers.end(),
                             [&](const S_MESSAGEINFO &peer) { return peer.id == id; });
    if (found == messengerPeers.end())
        found = std::find_if(messengerPeers.begin(), messengerPeers.end(),
                             [&](const S_MESSAGEINFO &peer) { return peer.userIndex == userIndex; });
    if (found == messengerPeers.end())
        return;
    // Copied before the erase, which invalidates the iterator.
    const uint16_t slot = found->slot;
    messengerPeers.erase(found);
    // The entry is cleared but not removed, so the slot numbers held by other peers stay right.
    // The window itself is not destroyed here.
    if (slot != 0xFFFF && slot < messengers.size())
        messengers[slot] = nullptr;
}

// Inviter and room must both match, because one user may have invited to several rooms. At most
// one entry goes, and a missing one is no error.
void IConfDlg::RemoveInviteNotice(WORD inviter, WORD room) {
    const auto found =
        std::find_if(invitations.begin(), invitations.end(), [&](const S_INVITENOTICE_LIST &n) {
            return n.userIndex == inviter && n.roomIndex == room;
        });
    if (found != invitations.end())
        invitations.erase(found);
}

void IConfDlg::PostQuitRoom(BOOL saveRect) {
    // The rectangle is saved before the quit is posted, while the room window has not yet been
    // taken down by it. Posting lets the caller, which may be a handler of that window, return
    // before the room is left.
    SaveRoomWindowRect(saveRect);
    quitPending = 1;
    ::PostMessageW(MainWindow(), WM_QUIT_ROOM, 0, 0);
}
