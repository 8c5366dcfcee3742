// The two customised Explorer-style file dialogs of the room: CFileOpenDialog puts one or many
// documents on the board (panel template 450: slide-show and automation switches) and copes with
// selections longer than the standard buffer; CFileSaveDialog names a recording (panel template
// 451: quality and position lists). Both remember the file type last chosen in the registry and
// apply their panel's settings when the dialog window goes, whatever button ended it.
// Modal, on the creator's stack for one DoModal; user-interface thread.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <cstdint>
#include <string>
#include <vector>

class IConfDlg;

namespace filedialogs {
// The standard buffer a selection must fit into before the captured list takes over.
constexpr size_t kStandardBuffer = 260;

// The multi-select list (folder, NUL, names each NUL-terminated, one more NUL) made from the
// quoted file-name text of a selection ("a" "b" ... with one more quote appended), in a buffer
// of `capacity` characters; the text is read up to capacity - 1 characters.
std::vector<wchar_t> BuildMultiSelectList(const std::wstring &folder, const std::wstring &captured,
                                          size_t capacity);

// The chosen paths of a file buffer in the dialog's order: a single full path, or a folder
// followed by names.
std::vector<std::wstring> PathsOfFileBuffer(const wchar_t *buffer, size_t capacity);

// The '|'-separated filter text of the session as the dialog wants it: NUL-separated and ending
// in two NULs.
std::wstring FilterWithNuls(const std::wstring &barSeparated);
} // namespace filedialogs

class CFileOpenDialog {
public:
    static constexpr UINT kTemplate = 450;
    static constexpr UINT kSlideShowCheck = 1412;
    static constexpr UINT kAutomationCheck = 1428;
    static constexpr UINT kHiddenOptionCheck = 1415;

    CFileOpenDialog(HWND parent, const std::wstring &fileName, const std::wstring &defaultExtension,
                    const std::wstring &filter);
    ~CFileOpenDialog();
    CFileOpenDialog(const CFileOpenDialog &) = delete;
    CFileOpenDialog &operator=(const CFileOpenDialog &) = delete;

    // IDOK when files were chosen (also when the standard buffer was too small and a captured
    // selection exists), else IDCANCEL.
    INT_PTR DoModal();
    std::vector<std::wstring> GetPathNames() const;

    OPENFILENAMEW ofn{};
    std::wstring initialFolder;
    // The panel window while the dialog runs (tests read its size).
    HWND panel = nullptr;
    // The folder and the selection text captured on the last file-name change.
    std::wstring folder;
    std::wstring captured;
    std::vector<wchar_t> fileList;

private:
    static UINT_PTR CALLBACK HookProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();
    void OnFileNameChange();
    void OnDestroy();
    void FreeBuffers();

    std::wstring filterText;
    std::wstring defaultExt;
    std::vector<wchar_t> standardBuffer;
};

class CFileSaveDialog {
public:
    static constexpr UINT kTemplate = 451;
    static constexpr UINT kQualityLabel = 1360;
    static constexpr UINT kPositionLabel = 1359;
    static constexpr UINT kQualityList = 1361;
    static constexpr UINT kPositionList = 1358;

    CFileSaveDialog(HWND parent, const std::wstring &fileName, const std::wstring &defaultExtension,
                    const std::wstring &filter, BOOL alwaysEnabled);
    CFileSaveDialog(const CFileSaveDialog &) = delete;
    CFileSaveDialog &operator=(const CFileSaveDialog &) = delete;

    INT_PTR DoModal();
    std::wstring GetPathName() const { return std::wstring(buffer.data()); }

    OPENFILENAMEW ofn{};
    std::wstring initialFolder;
    HWND panel = nullptr;

private:
    static UINT_PTR CALLBACK HookProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();
    void OnTypeChange();
    void OnDestroy();

    BOOL alwaysEnabled;
    std::wstring filterText;
    std::wstring defaultExt;
    std::vector<wchar_t> buffer;
};
