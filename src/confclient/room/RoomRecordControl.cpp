// The room's local recording: the proposed file and folder, the record button with its save
// dialog, the start and the end with their notices to the server and the chat, and the
// automatic recording the page's options ask for (timers 1256 and 1257). The recorder of the
// connection is the truth about whether a recording runs. User-interface thread.
#include "RoomCtrlDlg.h"

#include "RoomMainViewDlg.h"
#include "RoomResourceIds.h"
#include "board/FileDialogs.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "session/IConfDlg.h"
#include "session/LanguageTextTable.h"
#include "shell/ClientLog.h"
#include "shell/SafeFileName.h"

#include "classlib/Format.h"

#include <cwctype>
#include <direct.h>

namespace {

// The comparison is ordinal, so the user's locale has no influence on it. A failed call returns 0
// and therefore counts as different.
bool SameNoCase(const std::wstring &a, const std::wstring &b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Turns an extension without its dot into the mode number for StartRecord. Case is ignored, so
// "MP4" gives 2; the player formats and an empty extension give 0.
int ModeOfExtension(const std::wstring &ext) {
    return SameNoCase(ext, L"wmv") ? 1 : SameNoCase(ext, L"mp4") ? 2 : 0;
}

bool IsPlayerMode(const IConfDlg *s) {
    return s && s->playerMode;
}

// The last decimal digit of the low byte decides: a low byte of 14 or 24 is an observer, 40 is
// not. Higher bits are masked off first.
bool IsObserverUser(const IConfDlg *s) {
    return s && (s->localUser.userLevel & 0xFFu) % 10 == 4;
}

bool PresentationMode(const IConfDlg *s) {
    return s && s->roomFrame && s->roomFrame->presentationMode;
}

// The first call returns the needed length with the terminating null, the second the written
// length without it, so written >= length means the path did not fit. "C:\rec\" gives 8, then 7,
// and is trimmed to "C:\rec"; the limit of 3 keeps the backslash of a drive root such as "C:\".
// Any failure gives an empty string.
std::wstring FullPath(const std::wstring &path) {
    const DWORD length = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return {};
    std::wstring full(length, L'\0');
    const DWORD written = ::GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length)
        return {};
    full.resize(written);
    while (full.size() > 3 && full.back() == L'\\')
        full.pop_back();
    return full;
}

} // namespace

// The last decimal digit of the edition code decides: 20 gives vl, 21 gives zt. Without a session
// the answer is vl.
std::wstring CRoomCtrlDlg::PlayerExtension() const {
    const IConfDlg *s = g_pConfDlg;
    return s && s->editionCode % 10 != 0 ? L"zt" : L"vl";
}

// Checks a preset name against the save folder and returns its full path without the extension, or
// nothing when it is refused. Both paths are resolved before they are compared, so ".." steps are
// gone by then: under C:\Rec the preset "a/b" becomes C:\Rec\a\b, while "..\x" becomes C:\x and is
// refused.
std::optional<std::wstring> CRoomCtrlDlg::PresetRecordBase(const std::wstring &saveFolder,
                                                           const std::wstring &preset,
                                                           const std::wstring &ext) {
    std::wstring lower = ext;
    for (wchar_t &c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    if (lower != L"vl" && lower != L"zt" && lower != L"wmv" && lower != L"mp4")
        return std::nullopt;
    const std::wstring root = FullPath(saveFolder);
    if (saveFolder.empty() || root.empty() || preset.empty())
        return std::nullopt;
    std::wstring path = preset;
    for (wchar_t &c : path)
        if (c == L'/')
            c = L'\\';
    // A relative preset is taken inside the save folder; any path must stay inside it.
    const bool absolute = (path.size() > 1 && path[1] == L':') || path.rfind(L"\\\\", 0) == 0;
    const std::wstring full = FullPath(absolute ? path : root + L"\\" + path);
    // The length test comes first: it demands at least one character behind the separator and
    // keeps the index root.size() valid. The separator test stops C:\Rec2\a from passing as a path
    // inside C:\Rec. The comparison is case-sensitive, so an absolute preset must spell the folder
    // as the save path does.
    if (full.size() <= root.size() + 1 || full.compare(0, root.size(), root) != 0 ||
        full[root.size()] != L'\\')
        return std::nullopt;
    if (!SameNoCase(full.substr(0, root.size()), root))
        return std::nullopt;
    const std::wstring name = full.substr(full.find_last_of(L'\\') + 1);
    if (!IsPlainFileName(name) || !IsPlainFileName(name + L"." + lower))
        return std::nullopt;
    // The scan starts behind the root, so the colon of the drive letter does not count.
    for (size_t at = root.size() + 1; at < full.size(); ++at)
        if (full[at] == L':')
            return std::nullopt; // no stream names anywhere below the save folder
    return full;
}

// Proposes a name without extension, its folder and the extension, and makes sure no file of that
// name exists yet. A preset is used just for automatic recordings; otherwise the name is the local
// time. It fails without a session or when PresetRecordBase refuses the preset; filterIndex is
// written for manual recordings alone and may be null.
BOOL CRoomCtrlDlg::MakeRecordFileName(BOOL bAuto, UINT *filterIndex, std::wstring &name, std::wstring &folder,
                                      std::wstring &ext) {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return FALSE;
    std::wstring base;
    const bool preset = bAuto && !s->autoRecordSettings.fileName.empty();
    if (preset) {
        const std::optional<std::wstring> checked =
            PresetRecordBase(s->savePath, s->autoRecordSettings.fileName, s->autoRecordSettings.fileExt);
        if (!checked) {
            AddLog(LOG_ERROR,
                   L"[CMD_CONF_RECORD] preset record path refused: %s.%s (not a vl, zt, wmv or mp4 file "
                   L"inside %s)",
                   s->autoRecordSettings.fileName.c_str(), s->autoRecordSettings.fileExt.c_str(),
                   s->savePath.c_str());
            return FALSE;
        }
        base = *checked;
        ext = s->autoRecordSettings.fileExt;
        for (wchar_t &c : ext)
            c = static_cast<wchar_t>(std::towlower(c));
        const size_t slash = base.find_last_of(L'\\');
        name = base.substr(slash + 1);
        folder = base.substr(0, slash);
        // _wmkdir makes one level and also fails when the folder exists already, so the attributes
        // tell a real failure apart. That failure is logged and the name is still returned.
        if (::_wmkdir(folder.c_str()) != 0 && ::GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
            AddLog(LOG_ERROR, L"[CMD_CONF_RECORD] cannot create the folder %s", folder.c_str());
    } else {
        const SYSTEMTIME t = recordLocalTime();
        // 7 March 2024, 09:05 becomes 202403070905. There are no seconds in it, so two recordings
        // within one minute get the same name until the suffix below separates them.
        name = classlib::Format(L"%d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
        folder = recordFolder.empty() ? s->savePath : recordFolder;
        base = folder + L"\\" + name;
        if (!bAuto) {
            const UINT index =
                ReadRegDword(HKEY_CURRENT_USER, s->AppRegistryKey().c_str(), L"RecordFilterIndex", 0);
            if (filterIndex)
                *filterIndex = index;
            // Filter indexes count from 1 in the order of the filter string built in
            // OnRecordButton. 0, the default when nothing is stored, falls to the player format
            // like 1.
            ext = index == 2 ? L"wmv" : index == 3 ? L"mp4" : PlayerExtension();
        } else {
            // Bits 12 and 13 of the option form a number from 0 to 3, and 2 selects WMV: 0x2000 >>
            // 12 is 2.
            ext = ((s->confOption.U32(24) >> 12) & 3u) == 2 ? L"wmv" : PlayerExtension();
        }
    }
    std::wstring suffix;
    // The first pass tests the plain name, the next ones _1, _2 and so on until the attributes
    // cannot be read. With x.mp4 and x_1.mp4 present the name becomes x_2. A missing folder ends
    // the loop at the first test.
    for (int n = 1; ::GetFileAttributesW((base + suffix + L"." + ext).c_str()) != INVALID_FILE_ATTRIBUTES;
         ++n)
        suffix = classlib::Format(L"_%d", n);
    name += suffix;
    return TRUE;
}

// Writes the filter index back before looking at the answer, because OnRecordButton stores it even
// after a cancel. The path is set on OK alone.
BOOL CRoomCtrlDlg::AskRecordFileWithDialog(RecordFileChoice &choice) {
    CFileSaveDialog dialog(m_hWnd, choice.name, choice.ext, choice.filter, FALSE);
    dialog.initialFolder = choice.folder;
    dialog.ofn.nFilterIndex = choice.filterIndex;
    const INT_PTR answer = dialog.DoModal();
    choice.filterIndex = dialog.ofn.nFilterIndex;
    if (answer != IDOK)
        return FALSE;
    choice.path = dialog.GetPathName();
    return TRUE;
}

void CRoomCtrlDlg::CheckRecordControls(BOOL check) {
    SetButtonCheck(IDC_RC_RECORD, check);
    if (menu)
        ::CheckMenuItem(menu, kRecordItem, MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
}

// Works as a switch: the recorder's state, not the button's check mark, decides between ending and
// starting. A start goes from the proposed name through the dialog to StartRecording.
void CRoomCtrlDlg::OnRecordButton() {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    if (s->conn && s->conn->GetRecordState() != 0) {
        OnRecordEnd(4032);
        return;
    }
    // A manual start is refused while this flag is set, and the check mark is taken back.
    // StartAutoRecord waits and tries again instead.
    if (s->boardDataFlag) {
        const std::wstring text = s->LoadText(L"IDS_RECORD_NOTSTART");
        s->AddChatNotice(1, text);
        CheckRecordControls(FALSE);
        AddLog(LOG_INFO, L"[CMD_CONF_RECORD] %s", text.c_str());
        return;
    }
    RecordFileChoice choice;
    // The result needs no test: a manual proposal fails just without a session, which is ruled out
    // above.
    MakeRecordFileName(FALSE, &choice.filterIndex, choice.name, choice.folder, choice.ext);
    const std::wstring player = PlayerExtension();
    const std::wstring app = s->appName;
    // The order of the entries is tied to MakeRecordFileName, which reads 2 as WMV and 3 as MP4;
    // change both together.
    choice.filter =
        s->mp4Recording
            ? classlib::Format(L"%s Player file (*.%s)|*.%s; ||", app.c_str(), player.c_str(), player.c_str())
            : classlib::Format(L"%s Player file (*.%s)|*.%s; |WMV Record file (*.wmv)|*.wmv; |MP4 Record "
                               L"file (*.mp4)|*.mp4; ||",
                               app.c_str(), player.c_str(), player.c_str());
    // A callback set in askRecordFile takes the place of the dialog.
    const BOOL chosen = askRecordFile ? askRecordFile(choice) : AskRecordFileWithDialog(choice);
    // The dialog's modal loop may have closed the room.
    if (g_pConfDlg != s || !m_hWnd)
        return;
    if (!WriteRegDword(HKEY_CURRENT_USER, s->AppRegistryKey().c_str(), L"RecordFilterIndex",
                       choice.filterIndex))
        AddLog(LOG_ERROR, L"[CMD_CONF_RECORD] the filter index %u could not be stored", choice.filterIndex);
    if (!chosen) {
        CheckRecordControls(FALSE);
        return;
    }
    const size_t slash = choice.path.find_last_of(L"\\/");
    std::wstring folder = slash == std::wstring::npos ? std::wstring() : choice.path.substr(0, slash);
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    // MakeRecordFileName prefers this folder to the save path, so the next proposal starts where
    // the user saved last.
    if (!folder.empty() && folder != recordFolder)
        recordFolder = folder;
    const std::wstring fileName = slash == std::wstring::npos ? choice.path : choice.path.substr(slash + 1);
    const size_t dot = fileName.rfind(L'.');
    // The last dot counts, so "a.b.mp4" records in mode 2; a name without a dot records in mode 0.
    StartRecording(fileName, choice.path,
                   ModeOfExtension(dot == std::wstring::npos ? L"" : fileName.substr(dot + 1)));
}

// Common start for the button and the automatic recording; does nothing while a recording runs.
// The check marks and recordFileName are set before the recorder is started because the failure
// path, OnRecordEnd, clears the former and puts the latter into its notice.
void CRoomCtrlDlg::StartRecording(const std::wstring &fileName, const std::wstring &path, int mode) {
    IConfDlg *s = g_pConfDlg;
    if (!s || !s->conn || s->conn->GetRecordState() != 0)
        return;
    CheckRecordControls(TRUE);
    recordFileName = fileName;
    if (!PresentationMode(s))
        s->SaveRoomWindowRect(TRUE);
    if (!s->conn->StartRecord(path.c_str(), mode)) {
        AddLog(LOG_ERROR, L"[CMD_CONF_RECORD] cannot record to %s (mode %d)", path.c_str(), mode);
        OnRecordEnd(4033);
        return;
    }
    // When the conference window itself is recorded, its maximise and restore buttons stay
    // disabled until OnRecordEnd enables them again.
    if (s->conn->IsRecordingConfWindow()) {
        if (PresentationMode(s)) {
            s->roomFrame->SetFullScreen(TRUE, TRUE, TRUE);
            s->fullScreen = 1;
        }
        EnableButton(IDC_RC_MAXIMIZE, FALSE);
        EnableButton(IDC_RC_RESTORE, FALSE);
    }
    const std::wstring text = FillText(s->LoadText(L"IDS_RECORD_END_ST"), {recordFileName});
    s->AddChatNotice(0, text);
    AddLog(LOG_INFO, L"[CMD_CONF_RECORD] %s", text.c_str());
    // With nobody else in the room the videos are switched on for the recording; OnRecordEnd
    // switches them off again if the user is still alone.
    if (s->roomUserCount <= 1)
        s->SetAllVideoRunning(TRUE);
    s->MakeKeyFrames();
    // Tells OnRecordEnd that the start got this far, so that a failed start sends no end message
    // to the server.
    recordAnnounced = TRUE;
    // An observer sends its own kind of message. Others need a channel: the cast to WORD would
    // turn -1 into 65535.
    if (IsObserverUser(s) && !s->playerMode)
        s->conn->SendObserverRecord();
    else if (s->myChannel >= 0)
        s->conn->SendRecordState(TRUE, static_cast<WORD>(s->myChannel));
}

// Common end for a stopped, failed or refused recording, so it must also work when the recorder
// never ran. Timer, buttons and check marks are reset even without a session; the notices need
// one. 4032 is the normal end, 4033 a failure.
void CRoomCtrlDlg::OnRecordEnd(WORD result) {
    IConfDlg *s = g_pConfDlg;
    if (m_hWnd)
        ::KillTimer(m_hWnd, kAutoRecordTimer);
    if (s)
        s->fullScreen = PresentationMode(s) ? 1 : 0;
    EnableButton(IDC_RC_MAXIMIZE, TRUE);
    EnableButton(IDC_RC_RESTORE, TRUE);
    // Stays true when nothing is running, so the given result is then reported unchanged.
    bool clean = true;
    if (s && s->conn && s->conn->GetRecordState() != 0)
        clean = s->conn->StopRecord(result) != FALSE;
    CheckRecordControls(FALSE);
    // The end goes out after an announced start alone; observers send none.
    if (recordAnnounced && s && s->conn && !IsObserverUser(s) && s->myChannel >= 0)
        s->conn->SendRecordState(FALSE, static_cast<WORD>(s->myChannel));
    recordAnnounced = FALSE;
    if (!s)
        return;
    // An unclean stop reports the failure, never an empty line.
    const WORD shown = result == 4032 && !clean ? WORD{4033} : result;
    const wchar_t *key = shown == 4032   ? L"IDS_RECORD_END_SU"
                         : shown == 4033 ? L"IDS_RECORD_END_FA"
                         : shown == 4034 ? L"IDS_RECORD_END_OF"
                         : shown == 4058 ? L"IDS_RECORD_END_SVRMP4"
                                         : nullptr;
    const std::wstring keyText = key ? s->LoadText(key) : std::wstring();
    const std::wstring text = keyText.empty() ? keyText : FillText(keyText, {recordFileName});
    // 4034 opens a modeless message instead of adding a chat line, so the rest of the end does not
    // wait for the user.
    if (shown == 4034) {
        AddLog(LOG_ERROR, L"[CMD_CONF_RECORD] %s", text.c_str());
        s->ShowMessageModeless(1, text, 1, m_hWnd, 3, 0xFFFF);
    } else {
        s->AddChatNotice(0, text);
        AddLog(shown == 4032 ? LOG_INFO : LOG_ERROR, L"[CMD_CONF_RECORD] %s", text.c_str());
    }
    if (s->roomUserCount <= 1)
        s->SetAllVideoRunning(FALSE);
}

// Starts at once whatever delay is set; the waiting is done by OnAutoRecordTimer, which calls this
// when the time has come.
void CRoomCtrlDlg::StartAutoRecord() {
    IConfDlg *s = g_pConfDlg;
    if (!s || s->playerMode || (s->conn && s->conn->GetRecordState() != 0))
        return;
    // Tries again each second until the flag is clear; OnRecordRetryTimer then comes back here.
    if (s->boardDataFlag) {
        if (m_hWnd)
            ::SetTimer(m_hWnd, kRecordRetryTimer, 1000, nullptr);
        return;
    }
    AddLog(LOG_INFO, L"[CRoomCtrlDlg::StartAutoRecord] delay %u, duration %u",
           s->autoRecordSettings.startTrigger, s->autoRecordSettings.stopTrigger);
    std::wstring name, folder, ext;
    if (!MakeRecordFileName(TRUE, nullptr, name, folder, ext)) {
        // Cleared so that the failure notice does not carry the name of an earlier recording.
        recordFileName.clear();
        OnRecordEnd(4033);
        return;
    }
    const std::wstring fileName = classlib::Format(L"%s.%s", name.c_str(), ext.c_str());
    StartRecording(fileName, classlib::Format(L"%s\\%s", folder.c_str(), fileName.c_str()),
                   ModeOfExtension(ext));
    const uint32_t delay = s->autoRecordSettings.startTrigger;
    // For these two delays the timer starts with the recording and measures its length.
    if (delay == 0 || delay == 0xFFFE)
        StartRecordTimer();
}

// scheduleStart is the zero point for OnAutoRecordTimer. Setting a timer that already runs
// replaces it, so a second call just restarts the count.
void CRoomCtrlDlg::StartRecordTimer() {
    if (IsPlayerMode(g_pConfDlg))
        return;
    scheduleStart = recordTicks();
    if (m_hWnd)
        ::SetTimer(m_hWnd, kAutoRecordTimer, 1000, nullptr);
}

void CRoomCtrlDlg::OnRecordRetryTimer() {
    const IConfDlg *s = g_pConfDlg;
    if (s && s->boardDataFlag)
        return;
    ::KillTimer(m_hWnd, kRecordRetryTimer);
    StartAutoRecord();
}

// One timer serves two phases, both counted from scheduleStart in seconds: while nothing records
// it waits for the delay, while a recording runs it watches the length. Both settings are minutes:
// a delay of 5 starts at 300 seconds, a duration of 2 ends at 120. Durations 0 and 65535 mean no
// limit.
void CRoomCtrlDlg::OnAutoRecordTimer() {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    const uint32_t delay = s->autoRecordSettings.startTrigger;
    const uint32_t duration = s->autoRecordSettings.stopTrigger;
    const bool timed = duration != 0 && duration != 65535;
    const uint32_t seconds = (recordTicks() - scheduleStart) / 1000;
    if (s->conn && s->conn->GetRecordState() != 0) {
        if (timed && seconds >= duration * 60) {
            ::KillTimer(m_hWnd, kAutoRecordTimer);
            OnRecordEnd(4032);
        }
        return;
    }
    if (seconds < delay * 60)
        return;
    // Without a limit there is nothing left to watch. The timer is stopped before the start
    // because StartAutoRecord may set it again.
    if (!timed)
        ::KillTimer(m_hWnd, kAutoRecordTimer);
    StartAutoRecord();
    // Restarts the count, so the duration runs from the start of the recording and not from the
    // start of the wait.
    scheduleStart = recordTicks();
}
