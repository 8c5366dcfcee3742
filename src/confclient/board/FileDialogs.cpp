/*
 * Runs the Explorer-style common open and save dialogs, each with a panel of extra controls added
 * from a template. Each constructor fills an OPENFILENAMEW with pointers into its own object's
 * members, so that object must stay in place while the dialog runs. The hook procedure finds the
 * object again for each panel message, fills the controls when the panel opens and stores the
 * choices in the session and the registry when it is destroyed, which is before DoModal returns.
 * The open dialog also keeps its own copy of long selections, so that one too big for the standard
 * buffer still succeeds.
 */
#include "FileDialogs.h"

#include "net/RegistryHelpers.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include "classlib/Format.h"
#include "classlib/WinApp.h"

#include <cderr.h>
#include <dlgs.h>

#include <algorithm>

namespace {
// May be null. The helpers below then give empty texts, no font and an empty registry key, and the
// dialogs still open.
IConfDlg *Session() {
    return g_pConfDlg;
}

// Set means hidden: with this bit clear, or without a session, the slide show box is shown.
constexpr uint32_t kSlideShowHiddenBit = 1u << 23;
constexpr int kSwitchWidth = 338;
constexpr int kSwitchHeight = 19;
// One row down: the height of 19 plus a gap of 2.
constexpr int kSwitchStep = 21;

// Buffers that held file names are wiped before they go.
void Wipe(std::vector<wchar_t> &buffer) {
    // Zero before clear(): afterwards the size is 0 and nothing would be overwritten.
    // SecureZeroMemory is used because a plain memset on a buffer about to go may be optimised
    // away.
    if (!buffer.empty())
        ::SecureZeroMemory(buffer.data(), buffer.size() * sizeof(wchar_t));
    buffer.clear();
}

void Wipe(std::wstring &text) {
    if (!text.empty())
        ::SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
    text.clear();
}

std::wstring Text(const wchar_t *key) {
    return Session() ? Session()->LoadText(key) : std::wstring();
}

HFONT MainFont() {
    const IConfDlg *s = Session();
    return s ? s->defaultFont.Get() : nullptr;
}

// An empty key means that there is no session; callers test for it and then neither read nor write
// the registry.
std::wstring AppKey() {
    const IConfDlg *s = Session();
    return s ? s->AppRegistryKey() : std::wstring();
}

// The file type chosen now: the type list of the file dialog (1-based like nFilterIndex), or
// what the dialog last wrote into the structure.
DWORD CurrentFilterIndex(HWND panel, const OPENFILENAMEW &ofn) {
    const HWND types = ::GetDlgItem(::GetParent(panel), cmb1);
    const LRESULT sel = types ? ::SendMessageW(types, CB_GETCURSEL, 0, 0) : CB_ERR;
    // The list counts from 0 and the structure from 1, so the third type gives 2 here and 3 as the
    // result.
    return sel == CB_ERR ? ofn.nFilterIndex : static_cast<DWORD>(sel + 1);
}

void PlaceSwitch(HWND panel, UINT id, bool shown, int y) {
    const HWND box = ::GetDlgItem(panel, static_cast<int>(id));
    if (!box)
        return;
    ::SetWindowPos(box, nullptr, 5, y, kSwitchWidth, kSwitchHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(box, shown ? SW_SHOW : SW_HIDE);
}

void SetControlText(HWND panel, UINT id, const std::wstring &text) {
    const HWND control = ::GetDlgItem(panel, static_cast<int>(id));
    if (!control)
        return;
    // The font is set without a redraw (FALSE), since setting the text right after repaints the
    // control.
    if (HFONT font = MainFont())
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SetWindowTextW(control, text.c_str());
}

bool Checked(HWND panel, UINT id) {
    return ::IsDlgButtonChecked(panel, static_cast<int>(id)) == BST_CHECKED;
}

int TextWidth(HWND control, const std::wstring &text) {
    const HDC dc = ::GetDC(control);
    if (!dc)
        return 0;
    // A device context does not start with the control's font; without this selection the width
    // would be measured in another font than the one drawn. The old font goes back before the
    // context is released.
    const HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return size.cx;
}

std::wstring WindowText(HWND window) {
    // One place more than the length, because GetWindowTextW also writes a NUL. The second resize
    // cuts the text to the characters really copied, so no NUL stays inside the string.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}
// The dialog object of a panel: taken from the OPENFILENAME at WM_INITDIALOG and kept in the
// panel's user data until the panel goes.
template <class Dialog> Dialog *PanelObject(HWND panel, UINT message, LPARAM lParam) {
    // Null for messages that arrive before WM_INITDIALOG, such as WM_SETFONT, and again once
    // WM_DESTROY has cleared the user data. The hooks must test for it.
    if (message != WM_INITDIALOG)
        return reinterpret_cast<Dialog *>(::GetWindowLongPtrW(panel, GWLP_USERDATA));
    // At WM_INITDIALOG lParam points to the OPENFILENAMEW, whose lCustData the constructor set to
    // its own object. The template argument must therefore be that very class.
    auto *self = reinterpret_cast<Dialog *>(reinterpret_cast<OPENFILENAMEW *>(lParam)->lCustData);
    ::SetWindowLongPtrW(panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->panel = panel;
    return self;
}
} // namespace

namespace filedialogs {

// Turns the quoted names of the file name box into the form the dialog itself returns for several
// files. Folder C:\d with "a.txt" "b.txt" becomes C:\d, NUL, a.txt, NUL, b.txt, NUL, NUL. What
// does not fit in the capacity is cut off, and the result always has exactly that many places.
std::vector<wchar_t> BuildMultiSelectList(const std::wstring &folder, const std::wstring &captured,
                                          size_t capacity) {
    std::vector<wchar_t> list(capacity, L'\0');
    // The last two places stay NUL: the end of the last name and the end of the list.
    const size_t limit = capacity >= 2 ? capacity - 2 : 0;
    size_t out = 0;
    auto put = [&](wchar_t c) {
        if (out < limit)
            list[out++] = c;
    };
    for (wchar_t c : folder)
        put(c);
    put(L'\0');
    const size_t length = std::min(captured.size(), capacity > 0 ? capacity - 1 : 0);
    for (size_t i = 0; i < length; ++i) {
        const wchar_t c = captured[i];
        if (c == L'\0')
            break;
        if (c == L'"') {
            // A quote followed by a space closes a name that has a successor. In "a" "b" the
            // closing quote is at 2: a NUL is written, i moves to 4, the next opening quote, and
            // the loop's own step goes on to b. Opening quotes and the last closing one are just
            // dropped.
            if (i + 1 < length && captured[i + 1] == L' ') {
                put(L'\0');
                i += 2; // the space and the next name's opening quote
            }
            continue;
        }
        put(c);
    }
    return list;
}

// Reads both forms of a result: one full path, or a folder followed by bare names. Stops at an
// empty name or at the capacity, so a buffer without a final NUL is not read past its end.
std::vector<std::wstring> PathsOfFileBuffer(const wchar_t *buffer, size_t capacity) {
    std::vector<std::wstring> paths;
    if (!buffer || capacity == 0)
        return paths;
    auto next = [&](size_t &at) {
        const size_t start = at;
        while (at < capacity && buffer[at] != L'\0')
            ++at;
        std::wstring text(buffer + start, buffer + at);
        // Steps over the NUL. At the end of the buffer this can leave the position one past the
        // capacity, so the tests below compare with the capacity before they read.
        ++at;
        return text;
    };
    size_t at = 0;
    const std::wstring first = next(at);
    if (first.empty())
        return paths;
    // Nothing after the first text means that it is a complete path and not a folder.
    if (at >= capacity || buffer[at] == L'\0') {
        paths.push_back(first);
        return paths;
    }
    const std::wstring folder = first.back() == L'\\' ? first : first + L"\\";
    while (at < capacity && buffer[at] != L'\0')
        paths.push_back(folder + next(at));
    return paths;
}

// For example "Text|*.txt" becomes Text, NUL, *.txt, NUL. A text that already ends in a bar gets
// no extra NUL.
std::wstring FilterWithNuls(const std::wstring &barSeparated) {
    std::wstring filter = barSeparated;
    std::replace(filter.begin(), filter.end(), L'|', L'\0');
    // Two NULs end the list: one written here, one from the string's own terminator.
    if (filter.empty() || filter.back() != L'\0')
        filter.push_back(L'\0');
    return filter;
}

} // namespace filedialogs

// ====================================================================== open dialog

CFileOpenDialog::CFileOpenDialog(HWND parent, const std::wstring &fileName,
                                 const std::wstring &defaultExtension, const std::wstring &filter)
    : filterText(filter), defaultExt(defaultExtension), standardBuffer(filedialogs::kStandardBuffer, L'\0') {
    // A longer name is cut so that the last place stays NUL.
    std::copy_n(fileName.begin(), std::min(fileName.size(), standardBuffer.size() - 1),
                standardBuffer.begin());
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = parent;
    ofn.hInstance = classlib::AfxGetResourceHandle();
    ofn.lpTemplateName = MAKEINTRESOURCEW(kTemplate);
    // Passed on as it comes, unlike in the save dialog: the caller must give pairs already
    // separated by NULs, with a NUL at the end.
    ofn.lpstrFilter = filterText.empty() ? nullptr : filterText.c_str();
    ofn.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
    // OFN_EXPLORER matters beyond the looks: with several files it makes the dialog separate the
    // names by NULs, as PathsOfFileBuffer expects, and it brings the CDN notifications that the
    // hook uses.
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER | OFN_ENABLETEMPLATE |
                OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_ENABLEHOOK;
    ofn.lpfnHook = &HookProc;
    ofn.lCustData = reinterpret_cast<LPARAM>(this);
    const std::wstring key = AppKey();
    ofn.nFilterIndex = key.empty() ? 0 : ReadRegDword(HKEY_CURRENT_USER, key.c_str(), L"OpenFilterIndex", 0);
    if (IConfDlg *s = Session())
        s->pptSlideShow = 0;
}

CFileOpenDialog::~CFileOpenDialog() {
    // FreeBuffers points the structure back at the standard buffer, so that buffer must be wiped
    // after it.
    FreeBuffers();
    Wipe(standardBuffer);
}

void CFileOpenDialog::FreeBuffers() {
    // The dialog must never be left pointing at a buffer that is gone.
    ofn.lpstrFile = standardBuffer.data();
    ofn.nMaxFile = static_cast<DWORD>(standardBuffer.size());
    Wipe(captured);
    Wipe(fileList);
}

INT_PTR CFileOpenDialog::DoModal() {
    // Drops the long selection of an earlier run and sets the file buffer, which the constructor
    // leaves unset.
    FreeBuffers();
    ofn.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    if (::GetOpenFileNameW(&ofn)) {
        panel = nullptr;
        return IDOK;
    }
    // Read at once, before another common dialog call can replace it. It is 0 when the user simply
    // cancelled.
    const DWORD error = ::CommDlgExtendedError();
    panel = nullptr;
    // The user did press OK, but the names did not fit. The dialog then writes the needed size
    // into the start of the file buffer, so the list is built afresh from the captured text and
    // the run counts as a success.
    if (error == FNERR_BUFFERTOOSMALL && !captured.empty()) {
        std::vector<wchar_t> list = filedialogs::BuildMultiSelectList(folder, captured, captured.size());
        Wipe(fileList);
        fileList = std::move(list);
        ofn.lpstrFile = fileList.data();
        ofn.nMaxFile = static_cast<DWORD>(fileList.size());
        return IDOK;
    }
    if (error != 0)
        AddLog(LOG_ERROR, L"[CFileOpenDialog] the open dialog failed (0x%04lX)", error);
    return IDCANCEL;
}

// Meaningful after DoModal returned IDOK. It reads the buffer the structure points at, standard or
// long, so it must be called before the next DoModal or the end of the object.
std::vector<std::wstring> CFileOpenDialog::GetPathNames() const {
    return filedialogs::PathsOfFileBuffer(ofn.lpstrFile, ofn.nMaxFile);
}

UINT_PTR CALLBACK CFileOpenDialog::HookProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    auto *self = PanelObject<CFileOpenDialog>(panel, message, lParam);
    if (!self)
        return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        self->OnInitDialog();
        return TRUE;
    case WM_NOTIFY:
        if (reinterpret_cast<const NMHDR *>(lParam)->code == CDN_SELCHANGE)
            self->OnFileNameChange();
        return FALSE;
    case WM_COMMAND:
        // While this option is checked the slide show box is disabled; its check mark is left as
        // it is.
        if (LOWORD(wParam) == kHiddenOptionCheck && HIWORD(wParam) == BN_CLICKED)
            ::EnableWindow(::GetDlgItem(panel, kSlideShowCheck), !Checked(panel, kHiddenOptionCheck));
        return FALSE;
    // The panel's controls still exist at this point, so their states can be read. Clearing the
    // user data afterwards keeps later messages away from the object.
    case WM_DESTROY:
        self->OnDestroy();
        ::SetWindowLongPtrW(panel, GWLP_USERDATA, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

void CFileOpenDialog::OnInitDialog() {
    const IConfDlg *s = Session();
    // Example: 0x20000000 has bit 23 clear, so the slide show box is at 0 and y becomes 21. The
    // two bits from 28 give 2, so the automation box is at 21, already checked, and y becomes 42.
    // The panel ends up 47 high.
    const uint32_t options = s ? s->confOption.U32(20) : 0;
    PlaceSwitch(panel, kHiddenOptionCheck, false, 0);
    int y = 0;
    const bool slideShow = (options & kSlideShowHiddenBit) == 0;
    if (slideShow)
        SetControlText(panel, kSlideShowCheck, Text(L"IDS_PPTSLIDESHOW"));
    PlaceSwitch(panel, kSlideShowCheck, slideShow, y);
    if (slideShow)
        y = kSwitchStep;
    // 0 hides the automation box, 2 shows it checked, and 1 or 3 show it without touching its
    // check mark.
    const uint32_t automation = (options >> 28) & 3u;
    if (automation != 0) {
        SetControlText(panel, kAutomationCheck, Text(L"IDS_HWPAUTOMATION"));
        PlaceSwitch(panel, kAutomationCheck, true, y);
        y += kSwitchStep;
        if (automation == 2 && !Checked(panel, kAutomationCheck))
            ::CheckDlgButton(panel, kAutomationCheck, BST_CHECKED);
    } else {
        PlaceSwitch(panel, kAutomationCheck, false, y);
    }
    RECT rect{};
    ::GetClientRect(panel, &rect);
    ::SetWindowPos(panel, nullptr, 0, 0, rect.right - rect.left, y + 5,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Keeps the file buffer big enough for the current selection, at each change of it and before OK
// is pressed.
void CFileOpenDialog::OnFileNameChange() {
    const HWND dialog = ::GetParent(panel);
    // Too small for a selection on purpose: this first call is made for its return value, the size
    // needed.
    wchar_t one[1] = {};
    const LRESULT specLength = ::SendMessageW(dialog, CDM_GETSPEC, 1, reinterpret_cast<LPARAM>(one));
    wchar_t folderBuffer[filedialogs::kStandardBuffer] = {};
    const LRESULT folderLength = ::SendMessageW(dialog, CDM_GETFOLDERPATH, filedialogs::kStandardBuffer,
                                                reinterpret_cast<LPARAM>(folderBuffer));
    folder.assign(folderBuffer, wcsnlen(folderBuffer, filedialogs::kStandardBuffer));
    const size_t total =
        static_cast<size_t>(std::max<LRESULT>(specLength, 0) + std::max<LRESULT>(folderLength, 0));
    // Folder and names fit in the standard buffer, so a long list from an earlier, larger
    // selection is given up.
    if (total <= filedialogs::kStandardBuffer) {
        FreeBuffers();
        return;
    }
    // Twice the measured size leaves room for the names and, in the list of equal capacity built
    // below, for the folder in front of them.
    std::wstring text(2 * total, L'\0');
    ::SendMessageW(dialog, CDM_GETSPEC, static_cast<WPARAM>(text.size()),
                   reinterpret_cast<LPARAM>(text.data()));
    // Puts a quote over the terminator, but only if another place follows: the string was filled
    // with NULs, so the text still ends there. BuildMultiSelectList drops this quote.
    const size_t end = wcsnlen(text.data(), text.size());
    if (end + 1 < text.size())
        text[end] = L'"';
    Wipe(captured);
    captured = std::move(text);
    std::vector<wchar_t> list = filedialogs::BuildMultiSelectList(folder, captured, captured.size());
    Wipe(fileList);
    fileList = std::move(list);
    // Must follow directly: until now the structure may still hold the address of the list just
    // replaced.
    ofn.lpstrFile = fileList.data();
    ofn.nMaxFile = static_cast<DWORD>(fileList.size());
}

// Runs whenever the panel goes, so the boxes and the file type are stored after Cancel too.
void CFileOpenDialog::OnDestroy() {
    IConfDlg *s = Session();
    const bool slideShow = Checked(panel, kSlideShowCheck);
    const bool hiddenOption = Checked(panel, kHiddenOptionCheck);
    const DWORD filterIndex = CurrentFilterIndex(panel, ofn);
    if (s) {
        s->SetPptSlideShow(slideShow ? TRUE : FALSE, hiddenOption ? TRUE : FALSE);
        const std::wstring key = AppKey();
        if (!key.empty())
            WriteRegDword(HKEY_CURRENT_USER, key.c_str(), L"OpenFilterIndex", filterIndex);
        s->EnableEditPreview(hiddenOption ? TRUE : FALSE);
        s->SetHwpAutomation(Checked(panel, kAutomationCheck) ? TRUE : FALSE);
    }
}

// ====================================================================== save dialog

CFileSaveDialog::CFileSaveDialog(HWND parent, const std::wstring &fileName,
                                 const std::wstring &defaultExtension, const std::wstring &filter,
                                 BOOL alwaysEnabled)
    // The session's filters come '|'-separated; the dialog reads NUL-separated pairs up to two
    // NULs, and would read past a text that has none.
    : alwaysEnabled(alwaysEnabled), filterText(filedialogs::FilterWithNuls(filter)),
      defaultExt(defaultExtension), buffer(filedialogs::kStandardBuffer, L'\0') {
    std::copy_n(fileName.begin(), std::min(fileName.size(), buffer.size() - 1), buffer.begin());
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = parent;
    ofn.hInstance = classlib::AfxGetResourceHandle();
    ofn.lpTemplateName = MAKEINTRESOURCEW(kTemplate);
    ofn.lpstrFilter = filterText.empty() ? nullptr : filterText.c_str();
    ofn.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER | OFN_ENABLETEMPLATE | OFN_OVERWRITEPROMPT |
                OFN_ENABLEHOOK;
    ofn.lpfnHook = &HookProc;
    ofn.lCustData = reinterpret_cast<LPARAM>(this);
    const std::wstring key = AppKey();
    ofn.nFilterIndex = key.empty() ? 0 : ReadRegDword(HKEY_CURRENT_USER, key.c_str(), L"SaveFilterIndex", 0);
}

INT_PTR CFileSaveDialog::DoModal() {
    ofn.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    const BOOL chosen = ::GetSaveFileNameW(&ofn);
    // Asked for only after a failure. A cancelled dialog gives 0 and is not logged.
    const DWORD error = chosen ? 0 : ::CommDlgExtendedError();
    panel = nullptr;
    if (error != 0)
        AddLog(LOG_ERROR, L"[CFileSaveDialog] the save dialog failed (0x%04lX)", error);
    return chosen ? IDOK : IDCANCEL;
}

UINT_PTR CALLBACK CFileSaveDialog::HookProc(HWND panel, UINT message, WPARAM, LPARAM lParam) {
    auto *self = PanelObject<CFileSaveDialog>(panel, message, lParam);
    if (!self)
        return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        self->OnInitDialog();
        return TRUE;
    case WM_NOTIFY:
        if (reinterpret_cast<const NMHDR *>(lParam)->code == CDN_TYPECHANGE)
            self->OnTypeChange();
        return FALSE;
    case WM_DESTROY:
        self->OnDestroy();
        ::SetWindowLongPtrW(panel, GWLP_USERDATA, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

void CFileSaveDialog::OnInitDialog() {
    IConfDlg *s = Session();
    SetControlText(panel, kQualityLabel, Text(L"IDMS_RECORD_QUALITY"));
    SetControlText(panel, kPositionLabel, Text(L"IDMS_RECORD_POS"));
    const HWND quality = ::GetDlgItem(panel, kQualityList);
    const HWND position = ::GetDlgItem(panel, kPositionList);
    for (HWND list : {quality, position})
        if (list && MainFont())
            ::SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(MainFont()), FALSE);
    struct QualityEntry {
        const wchar_t *format;
        const wchar_t *key;
    };
    // The order counts: the index of an entry is the value stored in the option word and the
    // registry. New entries belong at the end, or saved choices would change their meaning.
    static const QualityEntry kQuality[] = {
        {L"%s 1fps, 640x480", L"IDMS_VIDEOQUALITY_LOW"},
        {L"%s 5fps, 640x480", L"IDMS_VIDEOQUALITY_MID"},
        {L"%s 5fps, 1024x738", L"IDMS_VIDEOQUALITY_MID"},
        {L"%s 15fps, 1024x738", L"IDMS_VIDEOQUALITY_HIGH"},
    };
    for (const QualityEntry &entry : kQuality) {
        const std::wstring text = classlib::Format(entry.format, Text(entry.key).c_str());
        ::SendMessageW(quality, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    for (const wchar_t *key : {L"IDMS_CONFERENCE", L"IDMS_MAIN_MONITOR"})
        ::SendMessageW(position, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(key).c_str()));
    if (s && s->GetMonitorCount() > 1)
        ::SendMessageW(position, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(Text(L"IDMS_SUB_MONITOR").c_str()));
    // Quality is in bits 14 to 17, position in bits 18 to 21: 0x48000 gives quality 2 and position
    // 1. An index beyond the list, such as a stored 2 for the second monitor when only one is
    // connected, leaves the list without a selection, and OnDestroy then keeps the stored value.
    const uint32_t word = s ? s->confOption.U32(24) : 0;
    ::SendMessageW(position, CB_SETCURSEL, (word >> 18) & 15u, 0);
    ::SendMessageW(quality, CB_SETCURSEL, (word >> 14) & 15u, 0);

    const HWND qualityLabel = ::GetDlgItem(panel, kQualityLabel);
    const HWND positionLabel = ::GetDlgItem(panel, kPositionLabel);
    // Both labels get the wider of the two widths, at least 100. The lists begin 10 to the right
    // of them, at 119 in the smallest case.
    const int labelWidth = std::max({TextWidth(qualityLabel, WindowText(qualityLabel)),
                                     TextWidth(positionLabel, WindowText(positionLabel)), 100});
    // Measures the text the list shows now, not its longest entry, so the selections must be set
    // before.
    int qualityWidth = TextWidth(quality, WindowText(quality));
    int positionWidth = TextWidth(position, WindowText(position));
    if (qualityWidth < 180)
        qualityWidth = 195;
    if (positionWidth < 180)
        positionWidth = 190;
    // One width for both lists: texts of 120 and 90 are raised to 195 and 190, and both lists
    // become 195 wide.
    const int listWidth = std::max(qualityWidth, positionWidth);
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    ::SetWindowPos(qualityLabel, nullptr, 9, 4, labelWidth, 17, flags);
    ::SetWindowPos(quality, nullptr, labelWidth + 19, 0, listWidth, 15, flags);
    ::SetWindowPos(positionLabel, nullptr, 9, 27, labelWidth, 17, flags);
    ::SetWindowPos(position, nullptr, labelWidth + 19, 26, listWidth, 15, flags);
    // Sets the first enabled state, as no type change has been reported yet.
    OnTypeChange();
}

void CFileSaveDialog::OnTypeChange() {
    // The first file type has no use for quality and position, so it disables both lists unless
    // the caller asked for them always.
    const bool enable = alwaysEnabled || CurrentFilterIndex(panel, ofn) != 1;
    ::EnableWindow(::GetDlgItem(panel, kQualityList), enable);
    ::EnableWindow(::GetDlgItem(panel, kPositionList), enable);
}

void CFileSaveDialog::OnDestroy() {
    IConfDlg *s = Session();
    const std::wstring key = AppKey();
    if (!key.empty())
        WriteRegDword(HKEY_CURRENT_USER, key.c_str(), L"SaveFilterIndex", CurrentFilterIndex(panel, ofn));
    if (!s)
        return;
    // Changes just the two fields and keeps the other bits, which hold other options.
    uint32_t word = s->confOption.U32(24);
    // A list without a selection leaves its field as it is.
    const LRESULT quality = ::SendDlgItemMessageW(panel, kQualityList, CB_GETCURSEL, 0, 0);
    // With 0x48000 stored and entry 3 chosen, the field is cleared to 0x40000 and filled to
    // 0x4C000. The registry is written only when the value differs.
    if (quality != CB_ERR && static_cast<uint32_t>(quality & 15) != ((word >> 14) & 15u)) {
        word = (word & ~(15u << 14)) | (static_cast<uint32_t>(quality & 15) << 14);
        if (!key.empty())
            WriteRegDword(HKEY_CURRENT_USER, key.c_str(), L"WMVRecordingLevel",
                          static_cast<DWORD>(quality & 15));
    }
    const LRESULT position = ::SendDlgItemMessageW(panel, kPositionList, CB_GETCURSEL, 0, 0);
    // Unlike the quality, the position goes into the option word alone, with no registry value
    // written here.
    if (position != CB_ERR && static_cast<uint32_t>(position & 15) != ((word >> 18) & 15u))
        word = (word & ~(15u << 18)) | (static_cast<uint32_t>(position & 15) << 18);
    s->confOption.SetU32(24, word);
}
