/*
 * Runs the text chat pane of a room. AppendChatMessage is the main way in: PassesGate decides
 * whether a line is shown, BuildLine gives its text and colour, and InsertAppended adds it to
 * chatText and the output control, trims both and scrolls down. chatText also fills without a
 * window, and OnInitDialog then shows it. Typed text goes from PreTranslateMessage to
 * SendChatText, which runs a command or shows the line and sends it. SetInputState holds the
 * input's three states, and trimming also moves the stored positions of links and of the open push
 * line.
 */
#include "RoomTxtChatDlg.h"

#include "ChatCommands.h"

#include "PaneFonts.h"
#include "PaneInputFilter.h"
#include "PeopleResourceIds.h"
#include "RoomUserInfo.h"
#include "media/RoomVideoViewDlg.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "room/ManageToolDlg.h"
#include "room/RoomCtrlDlg.h"
#include "session/IConfDlg.h"
#include "session/LanguageTextTable.h"
#include "session/wire/RoomArrangement.h"
#include "shell/BLColorDialog.h"
#include "shell/BLPictureEx.h"
#include "shell/ClientLog.h"

#include "classlib/Format.h"
#include "classlib/WinApp.h"

#include <imm.h>

#include <cwctype>

namespace {

constexpr COLORREF kNoticeColour = 0x009F6F00;
constexpr COLORREF kRed = 0x000000FF;
constexpr COLORREF kPlaceholderGrey = 0x00969696;

// The title strip pictures: the skin file, else the resource of the library.
struct SkinSpec {
    const wchar_t *file;
    UINT resource;
};
constexpr SkinSpec kHeader[] = {
    {L"back_header_left.gif", 11030}, {L"back_header_middle.gif", 11031}, {L"back_header_right.gif", 11032}};

bool EqualNoCase(const std::wstring &a, const std::wstring &b) {
    return ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()),
                            b.c_str(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

bool StartsNoCase(const std::wstring &text, const wchar_t *prefix, size_t n) {
    // The length test comes first, so a text shorter than the prefix does not match.
    return text.size() >= n && EqualNoCase(text.substr(0, n), std::wstring(prefix, n));
}

bool IsObserver(const IConfDlg *s) {
    // The low byte's last decimal digit decides: levels 4, 14 and 24 are observers, and so is
    // 0x104, whose low byte is 4. Without a session nobody is one.
    return s && (s->GetLocalUserInfo().userLevel & 0xFFu) % 10 == 4;
}

std::wstring ItemText(HWND window) {
    const int n = window ? ::GetWindowTextLengthW(window) : 0;
    // One unit more than the text is reserved because GetWindowTextW writes a terminator; the
    // resize below removes it again. A null window gives an empty text.
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    if (n > 0)
        ::GetWindowTextW(window, text.data(), n + 1);
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    return text;
}

} // namespace

CRoomTxtChatDlg::CRoomTxtChatDlg(classlib::CWnd *sideColumn) : CVLConfDialog(kTemplate, sideColumn) {}

CRoomTxtChatDlg::~CRoomTxtChatDlg() {
    // This gives back the one reference from Create. Other holders may keep the object alive
    // longer.
    if (picture)
        picture->Release();
}

BOOL CRoomTxtChatDlg::OnInitDialog() {
    m_pMain = g_pConfDlg;
    IConfDlg *s = m_pMain;
    // The title strip only paints the header: without its pictures the pane still works.
    const HINSTANCE resources = classlib::AfxGetResourceHandle();
    for (size_t i = 0; i < std::size(kHeader); ++i) {
        const SkinSpec &skin = kHeader[i];
        CBLPictureEx &image = header[i];
        // The skin is tried first, and without a session the resource is used straight away. The
        // log line is written when both fail.
        if (!(s && s->LoadSkinImage(skin.file, &image)) &&
            !image.LoadFromResource(resources, L"BACKIMAGE", skin.resource))
            AddLog(LOG_ERROR, L"[CRoomTxtChatDlg] neither %s nor BACKIMAGE %u could be loaded", skin.file,
                   skin.resource);
    }
    if (header[0].IsLoaded())
        headerTop = header[0].height - 1;
    dockHost = ::GetParent(m_hWnd);
    if (const HWND out = ::GetDlgItem(m_hWnd, IDC_CHAT_OUTPUT))
        output.SubclassWindow(out);
    if (const HWND in = ::GetDlgItem(m_hWnd, IDC_CHAT_INPUT))
        input.SubclassWindow(in);
    if (!output.m_hWnd || !input.m_hWnd)
        AddLog(LOG_ERROR, L"[CRoomTxtChatDlg] the template lacks the output %d or the input %d",
               IDC_CHAT_OUTPUT, IDC_CHAT_INPUT);
    if (s) {
        font = panefonts::MakeTextFont(s, L"IDS_OBCALL_FONTSIZE", FW_NORMAL);
        // The colour is stored as one COLORREF, the form in which OnChooseColor writes it; a
        // missing value means black. BuildLine uses the three bytes for the local user's lines.
        const DWORD colour =
            ReadRegDword(HKEY_CURRENT_USER, s->AppRegistryKey().c_str(), L"TxtChat_COLOR", 0);
        s->chatColour = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    }
    panefonts::UseMainDialogFont(s, {input.m_hWnd, output.m_hWnd, ::GetDlgItem(m_hWnd, IDC_CHAT_TITLE)});
    // The control sends link notices to its parent when ENM_LINK is set, and OnMessage passes
    // those on to OnLinkNotify.
    if (output.m_hWnd) {
        ::SendMessageW(output.m_hWnd, EM_SETEVENTMASK, 0, ENM_LINK);
        // Inserted text stops at the control's limit (32,767 by default) long before the trim.
        ::SendMessageW(output.m_hWnd, EM_EXLIMITTEXT, 0, kOutputTextLimit);
    }
    const struct {
        CHBitmapButton *button;
        UINT id, normal, selected, hover, disabled;
    } buttons[] = {
        {&colourButton, IDC_CHAT_COLOR, 10325, 10326, 10328, 10327},
        {&saveButton, IDC_CHAT_SAVE, 10333, 10334, 10336, 10335},
        {&floatButton, IDC_CHAT_FLOAT, 10312, 10313, 10315, 10314},
        {&chatOnOffButton, IDC_CHAT_ONOFF, 11501, 11502, 11503, 0},
    };
    // SetBitmaps runs after a successful subclassing, so the log line reports missing pictures and
    // not a missing button.
    for (const auto &b : buttons)
        if (b.button->SubclassDlgItem(b.id, m_hWnd) &&
            !b.button->SetBitmaps(b.normal, b.selected, b.hover, b.disabled))
            AddLog(LOG_ERROR, L"[CRoomTxtChatDlg] the pictures of button %u are missing", b.id);
    if (popupButton.SubclassDlgItem(IDC_CHAT_POPUP, m_hWnd))
        floatPane.UpdatePopupButton(popupButton, Expanded());
    InitToolTips();
    floatPane.InitSlider(m_hWnd, IDC_CHAT_ALPHA);
    if (s && s->playerMode) {
        ::EnableWindow(colourButton.m_hWnd, FALSE);
        ::EnableWindow(saveButton.m_hWnd, FALSE);
    }
    // Korean input starts in the native conversion mode.
    if (input.m_hWnd && PRIMARYLANGID(::GetUserDefaultLangID()) == LANG_KOREAN) {
        // The context is null when the window has no input method, and one that was obtained must
        // be released. The native bit is switched on and the katakana bit off, while the sentence
        // mode stays as it was.
        if (HIMC context = ::ImmGetContext(input.m_hWnd)) {
            DWORD conversion = 0, sentence = 0;
            ::ImmGetConversionStatus(context, &conversion, &sentence);
            ::ImmSetConversionStatus(
                context, (conversion | IME_CMODE_NATIVE) & ~static_cast<DWORD>(IME_CMODE_KATAKANA), sentence);
            ::ImmReleaseContext(input.m_hWnd, context);
        }
    }
    // The object may be null when memory is short, which is why the destructor tests it.
    if (!picture)
        picture = CImageDataObject::Create();
    const std::wstring caption = SessionText(L"IDMS_CHAT");
    ::SetDlgItemTextW(m_hWnd, IDC_CHAT_TITLE, caption.c_str());
    ::SetWindowTextW(m_hWnd, caption.c_str());
    // Lines appended before the window existed.
    if (output.m_hWnd && !chatText.empty()) {
        // InsertLine does nothing while there is no window, so this is where such lines reach the
        // control: in one piece and without their own colours.
        output.InsertTextAtSel(chatText.c_str());
        firstLine = FALSE;
    }
    // The chat switch needs both the room's option, bit 31 of the word at 20, and the control
    // right of the local user. OnNewChief tests the same pair again.
    const bool chatControl = s && (s->confOption.U32(20) & 0x80000000u) && s->HasControlRight(0xFFFF);
    ::ShowWindow(chatOnOffButton.m_hWnd, chatControl ? SW_SHOW : SW_HIDE);
    if (chatControl)
        SetChatOnOffButton(s->openChat ? TRUE : FALSE);
    RefreshChatPermission();
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The layout comes last because the header buttons' places depend on whether the switch above
    // is shown.
    LayoutPane(client.right, client.bottom);
    return TRUE;
}

BOOL CRoomTxtChatDlg::DestroyWindow() {
    // m_pMain is set in OnInitDialog, so a pane whose window was never made writes no state.
    if (m_pMain)
        WriteRegDword(HKEY_CURRENT_USER, m_pMain->AppRegistryKey().c_str(), L"ChatWndState",
                      m_pMain->paneStates[wire::kPaneChat]);
    return CVLConfDialog::DestroyWindow();
}

// The result is null while the pane has no window. Callers test it instead of the member, so they
// also work before creation and after destruction.
HWND CRoomTxtChatDlg::InputField() const {
    return m_hWnd ? input.m_hWnd : nullptr;
}

HWND CRoomTxtChatDlg::OutputField() const {
    return m_hWnd ? output.m_hWnd : nullptr;
}

void CRoomTxtChatDlg::AddPresenterRequest(uint32_t permitStart, uint32_t permitEnd, uint32_t denyStart,
                                          uint32_t denyEnd, uint16_t userIndex) {
    presenterRequests.push_back({permitStart, permitEnd, denyStart, denyEnd, userIndex});
}

BOOL CRoomTxtChatDlg::IsChatCommand(const std::wstring &text) {
    if (IsObserver(g_pConfDlg))
        return FALSE;
    // These must match the whole text apart from case: "/time" is a command, "/time now" is not.
    static const wchar_t *const kWhole[] = {L"/state", L"/time",    L"/profile", L"/profilesv",
                                            L"/video", L"/bitrate", L"/JQ",      L"/MF",
                                            L"/COLOR", L"/voice",   L"/credit",  L"/reset"};
    for (const wchar_t *command : kWhole)
        if (EqualNoCase(text, command))
            return TRUE;
    // These match by their beginning, so that arguments may follow, as in "/bitrate 300". Each
    // length must equal that of its prefix, because StartsNoCase compares exactly that many
    // characters.
    static const struct {
        const wchar_t *prefix;
        size_t length;
    } kPrefixes[] = {{L"/bitrate", 8}, {L"/JQ", 3},    {L"/MF", 3},        {L"/COLOR", 6},
                     {L"/wmv", 4},     {L"/codec", 6}, {L"/dsprofile", 10}};
    for (const auto &p : kPrefixes)
        if (StartsNoCase(text, p.prefix, p.length))
            return TRUE;
    return FALSE;
}

BOOL CRoomTxtChatDlg::PassesGate(int kind, const std::wstring &text) const {
    const IConfDlg *s = g_pConfDlg;
    if (!s)
        return TRUE;
    // A known command passes even when notices are switched off. An unknown one falls through and
    // is treated as a notice.
    if (kind == kChatCommand && IsChatCommand(text))
        return TRUE;
    const bool notice =
        kind == kChatNotice || kind == kChatError || kind == kChatCommand || kind == kChatJoinLeave;
    // The room's show-notices option (bit 7 of its word at 22).
    if (notice && !s->rightFlag12)
        return FALSE;
    // Bit 22 of the word at 20 hides the join and leave lines alone; the other notices still
    // appear.
    if (kind == kChatJoinLeave && (s->confOption.U32(20) & (1u << 22)))
        return FALSE;
    return TRUE;
}

std::wstring CRoomTxtChatDlg::TimeStamp() const {
    if (!timestamps)
        return std::wstring();
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    // The blanks on both sides belong to the stamp, for example " 09:05:07 ". With stamps off the
    // text is empty and the line closes up.
    return classlib::Format(L" %02d:%02d:%02d ", now.wHour, now.wMinute, now.wSecond);
}

BOOL CRoomTxtChatDlg::BuildLine(int kind, const std::wstring &text, const std::wstring &name, COLORREF colour,
                                std::wstring &line, COLORREF &lineColour) const {
    const std::wstring stamp = TimeStamp();
    // With a stamp this gives "[Kim joined 09:05:07 ]", without one "[Kim joined]".
    const auto bracketed = [&] { return L"[" + text + stamp + L"]\r\n"; };
    switch (kind) {
    case kChatNotice:
    case kChatPushedFile:
    case kChatJoinLeave:
        line = bracketed();
        lineColour = kNoticeColour;
        return TRUE;
    case kChatError:
        line = bracketed();
        lineColour = kRed;
        return TRUE;
    case kChatPresenterRequest:
        line = bracketed();
        lineColour = 0;
        return TRUE;
    case kChatText: {
        std::wstring sender = name;
        lineColour = colour;
        // An empty name marks the local user's own line, as SendChatText passes it. His name and
        // chat colour then come from the session, and the colour argument is ignored.
        if (sender.empty()) {
            const IConfDlg *s = g_pConfDlg;
            sender = s ? s->GetLocalUserInfo().name : std::wstring();
            lineColour = s ? RGB(s->chatColour[0], s->chatColour[1], s->chatColour[2]) : 0;
        }
        // "Kim" and "hi" give "Kim > hi" without a stamp.
        line = sender + L" " + stamp + L"> " + text + L"\r\n";
        return TRUE;
    }
    case kChatCommand:
        return FALSE; // run by AppendChatMessage
    case kChatPlain:
        line = text + L"\r\n";
        lineColour = kRed;
        return TRUE;
    default:
        AddLog(LOG_ERROR, L"[CRoomTxtChatDlg] a chat line of unknown kind %d: dropped", kind);
        return FALSE;
    }
}

void CRoomTxtChatDlg::AppendChatMessage(int kind, const std::wstring &text, const std::wstring &name,
                                        COLORREF colour) {
    if (!PassesGate(kind, text))
        return;
    std::wstring line;
    COLORREF lineColour = 0;
    chatcommands::AfterStep after = chatcommands::AfterStep::None;
    if (kind == kChatCommand) {
        // Run carries out the command and says whether it has a line to show. Its follow-up on the
        // video view is kept until that line has been inserted.
        chatcommands::Outcome ran = chatcommands::Run(*this, g_pConfDlg, text);
        after = ran.after;
        if (ran.insert)
            InsertAppended(ran.line, ran.colour);
    } else if (BuildLine(kind, text, name, colour, line, lineColour)) {
        InsertAppended(line, lineColour);
        // A received file's line is its path, which becomes the link of the room's next slot.
        if (kind == kChatPushedFile && g_pRoomCtrlDlg)
            LinkReceivedFile(text, g_pRoomCtrlDlg->pushSlotIndex, g_pRoomCtrlDlg->pushSlotsWrapped);
    }
    IConfDlg *s = g_pConfDlg;
    if (after != chatcommands::AfterStep::None && s && s->videoView) {
        if (after == chatcommands::AfterStep::VideoStats)
            s->videoView->FormatVideoStats();
        else
            s->videoView->ResetVideoStats();
    }
}

// A pushed file's notice takes the same gate, form and insertion as in AppendChatMessage, but no
// link is made from it.
void CRoomTxtChatDlg::AppendPushNotice(const std::wstring &text) {
    std::wstring line;
    COLORREF lineColour = 0;
    if (PassesGate(kChatPushedFile, text) && BuildLine(kChatPushedFile, text, L"", 0, line, lineColour))
        InsertAppended(line, lineColour);
}

void CRoomTxtChatDlg::InsertAppended(std::wstring line, COLORREF lineColour) {
    // The very first line loses its leading line breaks so that the output does not begin with an
    // empty row: a break followed by "Hi" starts with "Hi". A line of nothing but breaks becomes
    // empty.
    if (firstLine) {
        firstLine = FALSE;
        const size_t start = line.find_first_not_of(L"\r\n");
        line.erase(0, start == std::wstring::npos ? line.size() : start);
    }
    // The kept text grows first, whether or not there is a window. Trimming must follow the
    // insertion, since it counts the new line too.
    chatText += line;
    InsertLine(line, lineColour);
    TrimOldLines();
    if (const HWND out = OutputField()) {
        const LRESULT lines = ::SendMessageW(out, EM_GETLINECOUNT, 0, 0);
        ::SendMessageW(out, EM_LINESCROLL, 0, lines);
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE;
        ::GetScrollInfo(out, SB_VERT, &info);
        // This is the highest position the scroll bar can reach: a maximum of 999 with a page of
        // 200 gives 800. The lower bound of 0 covers a text shorter than the page.
        const int limit = std::max(0, info.nMax - static_cast<int>(info.nPage) + 1);
        ::SendMessageW(out, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, limit), 0);
        ::SendMessageW(out, WM_VSCROLL, SB_ENDSCROLL, 0);
    }
}

void CRoomTxtChatDlg::InsertLine(const std::wstring &line, COLORREF colour) {
    const HWND out = OutputField();
    if (!out)
        return;
    ::SendMessageW(out, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    CHARRANGE at{};
    ::SendMessageW(out, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&at));
    // The insertion point is remembered because the same position begins the range coloured below.
    // That range runs from here to the end of the text, so earlier lines keep their colours.
    const LONG start = at.cpMax;
    ::SendMessageW(out, EM_SETSEL, static_cast<WPARAM>(start), start);
    ::SendMessageW(out, EM_HIDESELECTION, TRUE, 0);
    output.InsertTextAtSel(line.c_str());
    ::SendMessageW(out, EM_SETSEL, static_cast<WPARAM>(start), -1);
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_COLOR;
    format.crTextColor = colour;
    ::SendMessageW(out, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    ::SendMessageW(out, EM_SETSEL, static_cast<WPARAM>(-1), -1);
}

// Once the limit kMaxLines is passed, this drops the first kTrimLines lines and returns how many
// characters went, or 0 when nothing was cut. Dropping a block at a time means that not every
// later line causes another cut.
int CRoomTxtChatDlg::TrimOldLines() {
    int removed = 0;
    if (const HWND out = OutputField()) {
        LRESULT lines = ::SendMessageW(out, EM_GETLINECOUNT, 0, 0);
        // The line after the last line break is empty and not counted.
        const LRESULT lastStart = ::SendMessageW(out, EM_LINEINDEX, static_cast<WPARAM>(lines - 1), 0);
        if (lines > 0 && ::SendMessageW(out, EM_LINELENGTH, static_cast<WPARAM>(lastStart), 0) == 0)
            --lines;
        if (lines <= kMaxLines)
            return 0;
        // The start of line kTrimLines is also the number of characters before it. The control
        // counts a line break as one character while chatText holds two, so the kept text needs
        // its own cut below.
        const LRESULT end = ::SendMessageW(out, EM_LINEINDEX, kTrimLines, 0);
        if (end <= 0)
            return 0;
        ::SendMessageW(out, EM_SETSEL, 0, end);
        output.InsertTextAtSel(L"");
        removed = static_cast<int>(end);
    } else {
        size_t lines = 0;
        // Without a window the line breaks are counted instead. The step of 2 moves past the break
        // just found.
        for (size_t at = chatText.find(L"\r\n"); at != std::wstring::npos;
             at = chatText.find(L"\r\n", at + 2))
            ++lines;
        if (lines <= static_cast<size_t>(kMaxLines))
            return 0;
    }
    // The kept text drops the same lines.
    size_t cut = 0;
    for (int n = 0; n < kTrimLines && cut != std::wstring::npos; ++n) {
        // Each round moves the cut behind one more break: for lines "a" and "bb" it goes from 0 to
        // 3 and then to 7. If the breaks run out first, the whole text is dropped.
        cut = chatText.find(L"\r\n", cut);
        if (cut != std::wstring::npos)
            cut += 2;
    }
    // With no control to give a position, the cut in the kept text serves as the distance for the
    // shift below.
    if (!OutputField())
        removed = static_cast<int>(cut == std::wstring::npos ? chatText.size() : cut);
    chatText.erase(0, cut == std::wstring::npos ? chatText.size() : cut);
    // The link ranges of the presenter requests follow the text they point into.
    const auto shift = [removed](uint32_t &position, BOOL &gone) {
        // With 100 characters removed, position 250 becomes 150, while position 40 becomes 0 and
        // is reported as gone.
        if (position < static_cast<uint32_t>(removed))
            gone = TRUE;
        position = position < static_cast<uint32_t>(removed) ? 0 : position - static_cast<uint32_t>(removed);
    };
    for (PresenterRequest &request : presenterRequests) {
        // One position inside the cut is enough to void the request, since permit and deny belong
        // together. A voided request stays in the list, and OnUserLeft passes over it.
        for (uint32_t *p : {&request.permitStart, &request.permitEnd, &request.denyStart, &request.denyEnd})
            shift(*p, request.voided);
    }
    // An open push line moves back likewise; one whose bar was cut away is closed.
    if (progressPos != kNoProgressLine) {
        // The added 1 also closes a line that starts exactly at the cut: with 100 removed,
        // position 100 is closed and 101 becomes 1.
        BOOL gone = progressPos < static_cast<uint32_t>(removed) + 1;
        shift(progressPos, gone);
        if (gone) {
            progressPos = kNoProgressLine;
            cancelLinkShown = FALSE;
        }
    }
    return removed;
}

void CRoomTxtChatDlg::ClearChatText() {
    // The kept text is emptied even without a window, so that OnInitDialog does not bring the old
    // lines back.
    chatText.clear();
    if (const HWND out = OutputField()) {
        ::SendMessageW(out, EM_SETSEL, 0, -1);
        output.InsertTextAtSel(L"");
    }
}

void CRoomTxtChatDlg::OnNewChief(const std::wstring &name) {
    IConfDlg *s = g_pConfDlg;
    if (name.empty() || !s)
        return;
    // The new chief is compared with the local user's id. When it is he, the pending presenter
    // requests are dropped.
    if (EqualNoCase(name, s->GetLocalUserInfo().id))
        presenterRequests.clear();
    if (s->roomReady)
        AppendChatMessage(kChatNotice, FillText(s->LoadText(L"IDS_NEWCHIEF"), {name}), L"", 0);
    if ((s->confOption.U32(20) & 0x80000000u) && m_hWnd) {
        ::ShowWindow(chatOnOffButton.m_hWnd, s->HasControlRight(0xFFFF) ? SW_SHOW : SW_HIDE);
        SetChatOnOffButton(s->openChat ? TRUE : FALSE);
        // The switch shown or hidden moves the header buttons: lay them out again.
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        LayoutPane(client.right, client.bottom);
    }
}

void CRoomTxtChatDlg::OnUserJoined(const std::wstring &name, uint16_t channel) {
    const IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    if (s->roomReady) {
        AppendChatMessage(kChatJoinLeave, FillText(SessionText(L"IDS_ADDUSER"), {name}), L"", 0);
    } else if (static_cast<int16_t>(channel) == s->myChannel && !s->playerMode) {
        // Before the room is ready, just the users of the local user's own channel are announced,
        // and not in player mode. The kind is a plain notice, so the join and leave option does
        // not hide it. The cast makes a channel of 0xFFFF compare as -1.
        AppendChatMessage(kChatNotice, FillText(SessionText(L"IDS_ADDUSER_ME"), {name}), L"", 0);
    }
}

void CRoomTxtChatDlg::OnUserLeft(const std::wstring &name, uint16_t userIndex) {
    AppendChatMessage(kChatJoinLeave, FillText(SessionText(L"IDS_REMOVEUSER"), {name}), L"", 0);
    // The requester is gone: his first pending request goes from the list and its links go dead.
    for (const PresenterRequest &request : presenterRequests)
        if (request.userIndex == userIndex && !request.voided) {
            // The request is copied because disarming it takes it out of the list being walked.
            // For the same reason the loop ends right after the call.
            const PresenterRequest gone = request;
            DisarmPresenterRequest(gone.permitStart, gone.permitEnd, gone.denyStart, gone.denyEnd,
                                   gone.userIndex);
            break;
        }
}

void CRoomTxtChatDlg::ShowRemoteChatLine(const std::wstring &text, const std::wstring &name,
                                         COLORREF colour) {
    // The sender's name must not be empty, or BuildLine would show the line as the local user's
    // own.
    AppendChatMessage(kChatText, text, name, colour);
}

void CRoomTxtChatDlg::RefreshChatPermission() {
    const IConfDlg *s = g_pConfDlg;
    if (s && s->playerMode) {
        canType = FALSE;
        if (const HWND in = InputField())
            ::ShowWindow(in, SW_HIDE);
        return;
    }
    // Typing is refused unless a reason allows it: the control right, being the presenter, or chat
    // open to all. An observer stays refused whatever the others say.
    int state = kMayNotType;
    if (s && !IsObserver(s)) {
        // A presenter value of 0xFFFF is ruled out first, so it cannot match a local index of the
        // same value.
        const bool presenter = s->presenter != 0xFFFF && s->presenter == s->GetLocalUserInfo().userIndex;
        if (s->HasControlRight(0xFFFF) || presenter || s->chatForAll)
            state = kMayType;
    }
    SetInputState(state);
}

std::wstring CRoomTxtChatDlg::InputText() const {
    return ItemText(InputField());
}

void CRoomTxtChatDlg::ShowInputPlaceholder(const std::wstring &text) {
    ::SetWindowTextW(input.m_hWnd, L"");
    // The grey is set on the emptied control before the text goes in, so that the placeholder
    // takes it. Callers make sure that the input window exists.
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_COLOR;
    format.crTextColor = kPlaceholderGrey;
    ::SendMessageW(input.m_hWnd, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
    input.InsertTextAtSel(text.c_str());
}

void CRoomTxtChatDlg::SetInputState(int state) {
    inputState = state;
    // Both kMayType, with the placeholder showing, and kTyping count as able to type. The state is
    // stored before the window test, so it is known even without a window.
    canType = state != kMayNotType;
    const HWND in = InputField();
    if (!in)
        return;
    if (state == kMayType) {
        const std::wstring placeholder = SessionText(L"IDS_ENABLE_CHAT");
        ::SendMessageW(in, EM_SETREADONLY, FALSE, 0);
        // With the focus in the input the user may be in the middle of a line, so the placeholder
        // must not replace it.
        if (EqualNoCase(InputText(), placeholder) || ::GetFocus() == in)
            return;
        ShowInputPlaceholder(placeholder);
    } else if (state == kMayNotType) {
        const std::wstring placeholder = SessionText(L"IDS_DISABLE_CHAT");
        ::SendMessageW(in, EM_SETREADONLY, TRUE, 0);
        if (InputText() == placeholder)
            return;
        ShowInputPlaceholder(placeholder);
        // The focus moves after the placeholder is in. Losing it makes OnInputFocus run, and an
        // empty input would put the state back to kMayType there.
        if (::GetFocus() == in)
            ::SetFocus(saveButton.m_hWnd);
    } else {
        ::SetWindowTextW(input.m_hWnd, L"");
        // This is the typing state: the placeholder has been removed and the colour returns to
        // black, or the typed text would stay grey.
        CHARFORMAT2W format{};
        format.cbSize = sizeof(format);
        format.dwMask = CFM_COLOR;
        format.crTextColor = 0;
        ::SendMessageW(in, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
    }
}

void CRoomTxtChatDlg::OnInputFocus(BOOL gained) {
    // Gaining the focus turns the placeholder into an empty field for typing, but sends the focus
    // on to the save button when typing is refused. Losing it brings the placeholder back if
    // nothing was typed; a half-written line stays.
    if (gained) {
        if (inputState == kMayNotType)
            ::SetFocus(saveButton.m_hWnd);
        else if (InputText() == SessionText(L"IDS_ENABLE_CHAT"))
            SetInputState(kTyping);
    } else if (InputText().empty()) {
        SetInputState(kMayType);
    }
}

void CRoomTxtChatDlg::SendChatText(const std::wstring &text) {
    IConfDlg *s = g_pConfDlg;
    if (IsObserver(s))
        return;
    // A command is handled in this client and its text is not sent on as chat.
    if (IsChatCommand(text)) {
        AppendChatMessage(kChatCommand, text, L"", 0);
        return;
    }
    // The own line appears at once, without waiting for the server, and also when there is no
    // connection. The empty name makes BuildLine fill in the local user.
    AppendChatMessage(kChatText, text, L"", 0);
    if (s && s->conn)
        s->conn->SendChatText(text);
}

void CRoomTxtChatDlg::SetChatOnOffButton(BOOL on) {
    if (!chatOnOffButton.m_hWnd)
        return;
    // The pictures from 11501 show chat switched on, those from 11504 switched off. There is no
    // disabled picture in either set.
    if (on)
        chatOnOffButton.SetBitmaps(11501, 11502, 11503, 0);
    else
        chatOnOffButton.SetBitmaps(11504, 11505, 11506, 0);
    ::RedrawWindow(chatOnOffButton.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CRoomTxtChatDlg::ToggleChatEnabled() {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    // The room's own chat-on option changes when the server's notice comes back.
    const BOOL on = s->openChat ? FALSE : TRUE;
    // The request carries the opposite of the present option. openChat is left alone here, while
    // the button already shows the wanted state.
    s->SendRoomOptions(on ? 1 : 0);
    SetChatOnOffButton(on);
}

void CRoomTxtChatDlg::OnSaveChat() {
    if (g_pConfDlg && OutputField())
        g_pConfDlg->SaveChatText(OutputField(), m_hWnd);
    if (const HWND in = InputField())
        ::SetFocus(in);
}

void CRoomTxtChatDlg::OnChooseColor(HWND parent) {
    IConfDlg *s = g_pConfDlg;
    CBLColorDialog dialog(0, 0, parent);
    if (dialog.DoModal() == IDOK && s) {
        // A cancelled dialog leaves the colour as it was. A new one applies to later lines,
        // because BuildLine reads it for each own line, and the registry keeps it for the next
        // start of the pane.
        const COLORREF colour = dialog.GetColor();
        s->chatColour = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
        WriteRegDword(HKEY_CURRENT_USER, s->AppRegistryKey().c_str(), L"TxtChat_COLOR", colour);
    }
    if (const HWND in = InputField())
        ::SetFocus(in);
}

BOOL CRoomTxtChatDlg::PreTranslateMessage(MSG *msg) {
    floatPane.RelayToolTip(msg);
    if (panefilter::BlocksLastPaneCollapse(*msg, popupButton.m_hWnd, Expanded(), floatPane.floating != FALSE))
        return TRUE;
    panefilter::FollowChannelDrag(*msg);
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_hWnd &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        // Enter anywhere in the pane sends the input's text. The two placeholders are compared
        // because they stand in the control as ordinary text. The key is consumed even when
        // nothing is sent, so the dialog's own handling does not see it.
        const std::wstring text = InputText();
        if (!text.empty() && text != SessionText(L"IDS_ENABLE_CHAT") &&
            text != SessionText(L"IDS_DISABLE_CHAT")) {
            SendChatText(text);
            ::SetWindowTextW(input.m_hWnd, L"");
        }
        return TRUE;
    }
    // Keys meant for the two text fields go straight to the plain dialog's handling and bypass
    // that of CVLConfDialog.
    if (panefilter::IsFieldKey(*msg, {input.m_hWnd, output.m_hWnd}))
        return classlib::CDialog::PreTranslateMessage(msg);
    return CVLConfDialog::PreTranslateMessage(msg);
}

bool CRoomTxtChatDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    // The handlers are asked in turn and the first to return true ends the message: the child
    // controls, the pane's common messages, links, presenter answers, commands, then the base
    // class.
    if (classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
        return true;
    if (OnPaneMessage(message, wParam, lParam, result))
        return true;
    if (message == WM_NOTIFY && OnLinkNotify(lParam, result))
        return true;
    if (message == WM_PRESENTER_PERMIT || message == WM_PRESENTER_DENY) {
        if (message == WM_PRESENTER_PERMIT)
            PermitPresenterRequest(static_cast<uint32_t>(wParam));
        else
            DenyPresenterRequest(static_cast<uint32_t>(wParam));
        result = 1;
        return true;
    }
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        result = 0;
        // The focus notices of the input are picked out by their code before the switch, which
        // looks at the id alone.
        if (id == IDC_CHAT_INPUT && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) {
            OnInputFocus(code == EN_SETFOCUS);
            return true;
        }
        switch (id) {
        case kCmdSave:
        case IDC_CHAT_SAVE:
            OnSaveChat();
            return true;
        case kCmdChooseColour:
            // The menu command opens the colour dialog without a parent window, while the button
            // below passes the pane.
            OnChooseColor(nullptr);
            return true;
        case IDC_CHAT_COLOR:
            OnChooseColor(m_hWnd);
            return true;
        case IDC_CHAT_ONOFF:
            ToggleChatEnabled();
            return true;
        default:
            break;
        }
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}
