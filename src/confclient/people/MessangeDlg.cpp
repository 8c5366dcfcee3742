/*
 * Runs the chat window for one peer: message history, typed input, file offers, invitations, and
 * the window's own frame, moving and closing. Incoming events enter through ShowIncomingEvent and
 * typed text through SendTypedText; both end in AddMessageLine, which writes the line, sends own
 * chat, and hands over to ToggleAfterLine for clickable words and answers. Clickable words are
 * kept as character ranges in the rich edit, so inserting or trimming text has to keep those
 * ranges in step. Timers drive flashing, transfer ends and the wait to leave a room. A sender
 * thread shares the cancel flag and sendEvent with the window and must be joined before the object
 * goes.
 */
#include "MessangeDlg.h"

#include "FileSProgressDlg.h"
#include "MessageFilter.h"
#include "MessengerText.h"
#include "PaneFonts.h"
#include "PeopleResourceIds.h"
#include "board/HitTestResizeBorder.h"
#include "classlib/Format.h"
#include "classlib/WinApp.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "session/LanguageTextTable.h"
#include "shell/ClientLog.h"

#include <richedit.h>
#include <shellapi.h>
#include <windowsx.h>

namespace {

constexpr int kFirstWidth = 327, kFirstHeight = 411, kTitleHeight = 23;
constexpr COLORREF kBackground = RGB(225, 239, 248), kBorder = RGB(164, 185, 214);
constexpr COLORREF kNoticeColour = RGB(127, 127, 127), kTypedColour = RGB(255, 0, 0);

// The session's connection; nothing goes out without one.
class SessionWire final : public MessengerWire {
public:
    // Looked up afresh on each call, because the session or its connection can be gone between two
    // sends. The send methods below then drop the call silently, so callers that need to know ask
    // Connected() first.
    CVLInterface *Conn() { return g_pConfDlg ? g_pConfDlg->conn : nullptr; }
    bool Connected() override { return Conn() != nullptr; }
    void Text(WORD own, WORD peer, const std::wstring &text) override {
        if (CVLInterface *c = Conn())
            c->SendMessengerText(own, peer, text);
    }
    void FileOffer(WORD own, WORD peer, const std::wstring &name, DWORD size) override {
        if (CVLInterface *c = Conn())
            c->SendFileOffer(own, peer, name, size);
    }
    void FileAnswer(WORD own, WORD peer, BOOL accept) override {
        if (CVLInterface *c = Conn())
            c->SendFileAnswer(own, peer, accept);
    }
    void FileData(WORD own, WORD peer, const BYTE *data, UINT length) override {
        if (CVLInterface *c = Conn())
            c->SendFileData(own, peer, data, length);
    }
    void Invite(WORD own, WORD peer, WORD room) override {
        if (CVLInterface *c = Conn())
            c->SendInvite(own, peer, room);
    }
    void InviteAnswer(WORD own, WORD peer, BOOL accept) override {
        if (CVLInterface *c = Conn())
            c->SendInviteAnswer(own, peer, accept);
    }
};
SessionWire g_sessionWire;

// Measured against the current window size W by H. At 327 by 411 the history box gets x 12, width
// 327 - 22 = 305, y 88 and height 411 - 156 = 255; the input box sits at y 411 - 52 = 359. The
// close button starts at x 327 - 21 = 306.
struct Anchor {
    int id;
    bool right;   // x from the right edge
    int x, width; // width <= 0: W + width
    bool bottom;
    int y, height; // height <= 0: H + height
};
// Every anchored control's rule; the three action buttons keep their first places.
constexpr Anchor kAnchors[] = {
    {IDC_MSG_TITLE, false, 0, 0, false, 0, kTitleHeight}, {IDC_MSG_HISTORY, false, 12, -22, false, 88, -156},
    {IDC_MSG_INPUT, false, 12, -22, true, 52, 39},        {IDC_MSG_MINIMIZE, true, 60, 18, false, 8, 17},
    {IDC_MSG_MAXIMIZE, true, 40, 18, false, 8, 17},       {IDC_MSG_RESTORE, true, 40, 18, false, 8, 17},
    {IDC_MSG_CLOSE, true, 21, 18, false, 8, 17},
};

std::wstring Text(const wchar_t *key) {
    return SessionText(key);
}

} // namespace

CMessangeDlg::CMessangeDlg(BOOL byUser, classlib::CWnd *parent)
    : CDialog(kTemplate, parent), openedByUser(byUser) {
    // Auto-reset and unsignalled at first: one SetEvent releases one wait, then the event clears
    // itself. The handle may be null if creation fails.
    sendEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

// The order matters. The cancel flag is raised before the event, so a sender woken by it finds the
// flag already set. The join comes before the file and the event handle are closed, since the
// thread may still be using them, and destroying a joinable std::thread would end the process.
CMessangeDlg::~CMessangeDlg() {
    cancel = true;
    if (sendEvent)
        ::SetEvent(sendEvent);
    if (sender.joinable())
        sender.join();
    if (incomingFile)
        std::fclose(incomingFile);
    if (sendEvent)
        ::CloseHandle(sendEvent);
    DestroyProgress();
}

// A wire set on the object takes precedence; otherwise traffic goes through the session's
// connection.
MessengerWire &CMessangeDlg::Wire() {
    return wire ? *wire : g_sessionWire;
}

HWND CMessangeDlg::History() const {
    return m_hWnd ? ::GetDlgItem(m_hWnd, IDC_MSG_HISTORY) : nullptr;
}

// Calling this again while the window exists changes nothing and still reports success.
BOOL CMessangeDlg::CreateWindowFromTemplate() {
    if (m_hWnd)
        return TRUE;
    return Create(kTemplate, nullptr);
}

// Prepares the controls once the template has made them. Both edit controls are subclassed first,
// because the later steps use input.m_hWnd and the history object. The outer size is set before
// LayoutControls, which computes the anchored places from it.
BOOL CMessangeDlg::OnInitDialog() {
    IConfDlg *const s = g_pConfDlg;
    history.SubclassDlgItem(IDC_MSG_HISTORY, m_hWnd);
    input.SubclassDlgItem(IDC_MSG_INPUT, m_hWnd);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE,
                        ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_SYSMENU | WS_MINIMIZEBOX |
                            WS_MAXIMIZEBOX);
    if (HICON icon = ::LoadIconW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(kWindowIcon)))
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, kFirstWidth, kFirstHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // These three are missing from kAnchors, so this is the one place in this routine that
    // positions them, and LayoutControls leaves them alone on a resize.
    struct First {
        int id, x, y, width, height;
    } const first[] = {
        {IDC_MSG_SAVE, 1, 27, 75, 49}, {IDC_MSG_FILESEND, 76, 27, 75, 49}, {IDC_MSG_INVITE, 151, 27, 75, 49}};
    for (const First &f : first)
        ::SetWindowPos(::GetDlgItem(m_hWnd, f.id), nullptr, f.x, f.y, f.width, f.height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    LayoutControls();
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_MSG_RESTORE), SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_MSG_TITLE), SW_HIDE);
    SetButtonPictures();
    LoadTitleImages();
    ::SendMessageW(input.m_hWnd, EM_LIMITTEXT, 1000, 0);
    ::SendMessageW(History(), EM_SETEVENTMASK, 0, ENM_LINK);
    // Inserted text stops at the control's limit (32,767 by default) long before the trim.
    ::SendMessageW(History(), EM_EXLIMITTEXT, 0, kHistoryTextLimit);
    // A null session is passed on as it is; the rest of this routine also allows for a window
    // opened without one.
    panefonts::UseMainDialogFont(s, {input.m_hWnd, History()});
    nameFont = panefonts::MakeTextFont(s, L"IDS_THICK_FONTSIZE", FW_NORMAL);
    if (nameFont)
        ::SendDlgItemMessageW(m_hWnd, IDC_MSG_PEERNAME, WM_SETFONT, reinterpret_cast<WPARAM>(nameFont.Get()),
                              FALSE);
    // Bit 21 of this option word hides the invite button. The result also goes to the width
    // measurement below, as a hidden button changes what has to fit.
    const bool invitationsHidden = s && ((s->confOption.U32(20) >> 21) & 1u);
    if (invitationsHidden)
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_MSG_INVITE), SW_HIDE);
    ::DragAcceptFiles(m_hWnd, TRUE);
    // Without the transfer bar's picture the window keeps its first place and size, and gets no
    // tool tips and no link words.
    if (!MeasureMinimumWidth(invitationsHidden))
        return TRUE;
    // Has to follow the measurement, because minWidth is one of the inputs for placing the window.
    PlaceFromSavedPosition();
    // File sending needs bit 4 of the option word when a session exists. The old value is part of
    // the condition, so a window for which sending was switched off before creation stays that
    // way.
    fileSendEnabled = fileSendEnabled && (!s || ((s->confOption.U32(20) >> 4) & 1u));
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MSG_FILESEND), fileSendEnabled);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MSG_INVITE), inRoom);
    AddToolTips();
    // Index 0 is yes, 1 is no and 2 is cancel. FillLine returns its ranges in the same order, and
    // ToggleAfterLine relies on those positions.
    words[0] = Text(L"IDS_MSG_YES");
    words[1] = Text(L"IDS_MSG_NO");
    words[2] = Text(L"IDS_MSG_CANCEL");
    AllowDropsThroughThePrivilegeFilter(m_hWnd, L"CMessangeDlg");
    FocusInput();
    // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
    // focus to its own first control.
    return FALSE;
}

// Recomputes the anchored controls from the outer window rectangle. Child positions count from the
// client corner, so the figures fit only as long as the window has no system frame. It runs at
// creation and on each WM_SIZE once the history box exists.
void CMessangeDlg::LayoutControls() {
    RECT window{};
    if (!m_hWnd || !::GetWindowRect(m_hWnd, &window))
        return;
    const int w = window.right - window.left, h = window.bottom - window.top;
    for (const Anchor &a : kAnchors) {
        const int x = a.right ? w - a.x : a.x;
        // Zero or a negative number means relative to the window: the title's 0 gives the full
        // width, and -22 gives 305 in a window 327 wide.
        const int width = a.width > 0 ? a.width : w + a.width;
        const int y = a.bottom ? h - a.y : a.y;
        const int height = a.height > 0 ? a.height : h + a.height;
        ::SetWindowPos(::GetDlgItem(m_hWnd, a.id), nullptr, x, y, width > 0 ? width : w, height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Turns the saved text, the minimum width and the work area into a window rectangle. Without a
// session or a work area the window stays where it is.
void CMessangeDlg::PlaceFromSavedPosition() {
    IConfDlg *s = g_pConfDlg;
    RECT work{};
    if (!s || !::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        return;
    const std::wstring saved =
        ReadRegString(HKEY_CURRENT_USER, s->AppRegistryKey().c_str(), L"MessageWindow_Pos", L"");
    messenger::Box frameBox;
    const messenger::Box *frame = nullptr;
    RECT frameRect{};
    // The room frame counts as a reference only while it is visible and not minimised, since a
    // minimised window reports a rectangle that is no use for placing another one. Otherwise
    // PlaceWindow gets a null frame.
    if (s->roomFrame && s->roomFrame->m_hWnd && ::IsWindowVisible(s->roomFrame->m_hWnd) &&
        !::IsIconic(s->roomFrame->m_hWnd) && ::GetWindowRect(s->roomFrame->m_hWnd, &frameRect)) {
        frameBox = {frameRect.left, frameRect.top, frameRect.right - frameRect.left,
                    frameRect.bottom - frameRect.top};
        frame = &frameBox;
    }
    const messenger::Box box =
        messenger::PlaceWindow(saved, minWidth, work.right - work.left, work.bottom - work.top, frame);
    ::SetWindowPos(m_hWnd, nullptr, box.x, box.y, box.width, box.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Must run while the window still exists, so OnClose calls it before destroying anything. The
// value written is the one PlaceFromSavedPosition reads back.
void CMessangeDlg::SavePlacement() {
    RECT rect{};
    if (!m_hWnd || !g_pConfDlg || !::GetWindowRect(m_hWnd, &rect))
        return;
    // A maximised window keeps the place it is restored to.
    if (maximised || ::IsZoomed(m_hWnd)) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        // Two ways to be maximised need two sources: the window's own button stored restoreRect at
        // the click, while for a system maximise Windows holds the normal position.
        rect =
            maximised ? restoreRect : (::GetWindowPlacement(m_hWnd, &placement), placement.rcNormalPosition);
    }
    const std::wstring text =
        messenger::PlacementText({rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
    WriteRegString(HKEY_CURRENT_USER, g_pConfDlg->AppRegistryKey().c_str(), L"MessageWindow_Pos",
                   text.c_str());
}

// Binds the window to a peer. The peer data is stored even without a window; only the caption and
// the name label are skipped then.
void CMessangeDlg::OpenConversation(const std::wstring &id, const std::wstring &name, uint16_t s,
                                    BOOL byUser) {
    peerId = id;
    peerName = name;
    slot = s;
    openedByUser = byUser;
    if (g_pConfDlg) {
        // A missing registry value reads as 0, which is black. The value is a COLORREF with red in
        // the lowest byte, so 0x000000FF becomes {255, 0, 0}. The result goes into the session, so
        // it is shared by the other chat windows too.
        const DWORD colour =
            ReadRegDword(HKEY_CURRENT_USER, g_pConfDlg->AppRegistryKey().c_str(), L"TxtChat_COLOR", 0);
        g_pConfDlg->chatColour = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    }
    if (!m_hWnd)
        return;
    ::SetWindowTextW(m_hWnd, FillText(Text(L"IDS_MSG_MESSAGE"), {name}).c_str());
    const HWND label = ::GetDlgItem(m_hWnd, IDC_MSG_PEERNAME);
    ::SetWindowTextW(label, name.c_str());
    ::SetWindowPos(label, nullptr, 42, 6, 108, 13, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::SendMessageW(History(), EM_SETEVENTMASK, 0, ENM_LINK);
}

// May be called before the window exists: the values are kept, and OnInitDialog applies inRoom to
// the invite button later.
void CMessangeDlg::SetRoomIndex(BOOL inRoomNow, uint16_t roomIndex) {
    inRoom = inRoomNow ? TRUE : FALSE;
    room = roomIndex;
    if (m_hWnd)
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MSG_INVITE), inRoom);
}

void CMessangeDlg::EnableFileSend(BOOL on) {
    // A sender thread not yet joined (timer 1244 joins it) keeps the button and the drops off:
    // an offer accepted before the join could not start its own sender.
    fileSendEnabled = on && !sender.joinable() ? TRUE : FALSE;
    if (m_hWnd)
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MSG_FILESEND), fileSendEnabled);
}

void CMessangeDlg::FocusInput() {
    if (input.m_hWnd)
        ::SetFocus(input.m_hWnd);
}

// Picks the values that fill each kind of notice and passes the event on with bSend FALSE, so
// displaying something received does not send an answer back to the peer.
void CMessangeDlg::ShowIncomingEvent(int kind, const std::wstring &text, const std::wstring &extra,
                                     uint16_t roomIndex) {
    if (kind == kInvitation) {
        // An invitation without a room index leaves the previously stored invitedRoom untouched.
        if (roomIndex != kNoRoom)
            invitedRoom = roomIndex;
        AddMessageLine(kind, peerName, text, FALSE, {extra});
        return;
    }
    if (kind == kChat) {
        // The peer's colour comes first; the message is shown as it is.
        const messenger::ColouredText got = messenger::SplitColour(text);
        // Has to be stored before the line is added, because AddMessageLine reads lastPeerColour
        // when it colours incoming chat.
        lastPeerColour = RGB(got.red, got.green, got.blue);
        AddMessageLine(kind, peerName, got.message, FALSE);
        return;
    }
    if (kind == kOfferReceived) {
        // The size is shown in thousands of bytes, rounded down but at least 1: 999 gives 1 and
        // 2,500 gives 2. incomingName and incomingSize must be filled in before this kind is
        // reported.
        AddMessageLine(kind, peerName, text, FALSE,
                       {incomingName, std::to_wstring(std::max<uint32_t>(incomingSize / 1000, 1))});
        return;
    }
    if (kind == kPeerAbsent) {
        AddMessageLine(kind, peerName, text, FALSE, {peerName});
        return;
    }
    AddMessageLine(kind, peerName, text, FALSE);
}

// Rich edit formats whatever is selected, so the range is selected, changed and then deselected.
// The mask holds CFM_LINK alone, which leaves the colour of the words as it was.
void CMessangeDlg::SetLinkEffect(const messenger::Range &range, bool on) {
    const HWND out = History();
    if (!out || range.Empty())
        return;
    CHARRANGE chars{range.min, range.max};
    ::SendMessageW(out, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&chars));
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_LINK;
    format.dwEffects = on ? CFE_LINK : 0;
    ::SendMessageW(out, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    ::SendMessageW(out, EM_SETSEL, static_cast<WPARAM>(-1), -1);
}

// A group that is already shown ignores the new ranges. To move the links to a newer line the
// caller has to hide the group first, as AddMessageLine does for offers and invitations.
void CMessangeDlg::ShowLinks(LinkGroup group, const std::vector<messenger::Range> &ranges) {
    Links &l = links[group];
    if (l.shown)
        return;
    l.words = ranges;
    for (const messenger::Range &r : l.words)
        SetLinkEffect(r, true);
    l.shown = true;
}

// Takes the link effect off the words and blanks their ranges, but keeps the length of the list.
// The old positions are lost here, which is why lastInviteWords holds a separate copy for
// invitations.
void CMessangeDlg::HideLinks(LinkGroup group) {
    Links &l = links[group];
    if (!l.shown)
        return;
    for (const messenger::Range &r : l.words)
        SetLinkEffect(r, false);
    l.words.assign(l.words.size(), {});
    l.shown = false;
}

BOOL CMessangeDlg::IsLinkShown(LinkGroup group) const {
    return links[group].shown ? TRUE : FALSE;
}

// The single way into the history. It hides outdated links, builds the text, appends and colours
// it, converts the word ranges to positions in the control, trims old lines, sends own chat, and
// lets ToggleAfterLine do the rest. Without a window the text is still recorded in lines and chat
// is still sent.
BOOL CMessangeDlg::AddMessageLine(int kind, const std::wstring &name, const std::wstring &text, BOOL bSend,
                                  std::initializer_list<std::wstring_view> values) {
    const HWND out = History();
    long start = 0;
    if (out) {
        start = static_cast<long>(::SendMessageW(out, WM_GETTEXTLENGTH, 0, 0));
        // Replaces the plain length above. Precise character counting in Unicode (code page 1200)
        // takes a paragraph end as one character, the way selection positions do, so start can be
        // used directly in EM_SETSEL.
        GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
        start =
            static_cast<long>(::SendMessageW(out, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
    }
    Flash();
    // Before the line: the groups its kind takes down.
    switch (kind) {
    case kPeerAbsent:
    case kOfferSent:
        HideLinks(kCancelLink);
        break;
    case kOfferReceived:
        secondClickArmed = FALSE;
        HideLinks(kOfferLinks);
        break;
    case kOfferRefused:
        HideLinks(kCancelLink);
        waitingForAnswer = FALSE;
        break;
    case kOfferTaken:
        HideLinks(kCancelLink);
        HideLinks(kOfferLinks);
        break;
    case kInvitation:
        HideLinks(kInviteLinks);
        secondClickArmed = FALSE;
        break;
    case kInviteAccepted:
    case kInviteRefused:
        // The yes and no words go away when the answer is our own, when accepting failed, or when
        // a second click is armed. An answer coming from the peer with neither flag set leaves an
        // open invitation clickable.
        if (bSend || acceptFailed || secondClickArmed) {
            acceptFailed = FALSE;
            HideLinks(kInviteLinks);
        }
        break;
    default:
        break;
    }
    messenger::FilledLine line;
    // Chat text does not pass through FillLine, so a "%s" typed by someone appears as typed.
    // kOfferAccepted produces no visible line; it is here only for its effects in ToggleAfterLine.
    if (kind == kChat)
        line.text = name + L" > " + text + L"\r\n";
    else if (kind != kOfferAccepted)
        line = messenger::FillLine(text, values, {words[0], words[1], words[2]});
    // Chat already ends in "\r\n" and the typed-command texts bring their own line ends, so only
    // the notices need one added.
    if (kind != kChat && kind != kTyped && kind != kOfferAccepted)
        line.text += L"\n";
    if (kind == kOfferAccepted)
        line.text.clear();
    {
        // The copy in lines drops trailing line ends: "Ann > hi\r\n" is stored as "Ann > hi". A
        // kind without text still adds an empty entry.
        const size_t last = line.text.find_last_not_of(L"\r\n");
        lines.push_back(last == std::wstring::npos ? std::wstring() : line.text.substr(0, last + 1));
    }
    if (out && !line.text.empty()) {
        ::SendMessageW(out, EM_HIDESELECTION, TRUE, 0);
        ::SendMessageW(out, EM_SETSEL, static_cast<WPARAM>(start), start);
        // The caret was just set to the end, so the text is appended even if the user had clicked
        // or selected something further up.
        history.InsertTextAtSel(line.text.c_str());
        GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
        // Measured again instead of adding the string's length to start, because the control
        // counts line ends differently from the string.
        const long end =
            static_cast<long>(::SendMessageW(out, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
        CHARRANGE inserted{start, end};
        ::SendMessageW(out, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&inserted));
        CHARFORMAT2W format{};
        format.cbSize = sizeof format;
        format.dwMask = CFM_COLOR;
        // Own chat uses the session's chat colour. Chat from the peer, and own chat without a
        // session, uses lastPeerColour. Output of typed commands is red and notices are grey.
        format.crTextColor =
            kind == kChat
                ? (bSend && g_pConfDlg
                       ? RGB(g_pConfDlg->chatColour[0], g_pConfDlg->chatColour[1], g_pConfDlg->chatColour[2])
                       : lastPeerColour)
            : kind == kTyped ? kTypedColour
                             : kNoticeColour;
        ::SendMessageW(out, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        ::SendMessageW(out, EM_SETSEL, static_cast<WPARAM>(-1), -1);
        ::SendMessageW(out, EM_HIDESELECTION, FALSE, 0);
    }
    // Rich edit counts "\r\n" as one character: the stored ranges follow its count.
    for (size_t i = 0; i + 1 < line.text.size(); ++i)
        if (line.text[i] == L'\r' && line.text[i + 1] == L'\n')
            for (messenger::Range &r : line.words) {
                if (r.min > static_cast<long>(i))
                    --r.min;
                if (r.max > static_cast<long>(i))
                    --r.max;
            }
    // From positions within the line to positions in the whole history: with start 120, a word at
    // 3 to 6 becomes 123 to 126. Empty ranges are not shifted, so they still count as empty.
    for (messenger::Range &r : line.words)
        if (!r.Empty())
            r = {r.min + start, r.max + start};
    if (out)
        historyLines += messenger::LineBreaks(line.text);
    TrimHistory();
    if (out)
        ::SendMessageW(out, WM_VSCROLL, SB_BOTTOM, 0);
    // Only own chat goes out here; answers to offers and invitations are sent by ToggleAfterLine.
    // With no connection the line is still shown locally but not sent.
    if (kind == kChat && bSend && Wire().Connected() && g_pConfDlg) {
        // The colour prefix goes on a copy, so the history shows the text without it. On the
        // receiving side ShowIncomingEvent splits it off again.
        std::wstring prefixed = text;
        g_pConfDlg->AddColorPrefix(prefixed, 0);
        Wire().Text(g_pConfDlg->localUser.userIndex, peerIndex, prefixed);
    }
    ToggleAfterLine(kind, bSend, line, start);
    return TRUE;
}

// Second half of AddMessageLine: once the text is in place it makes the new words clickable,
// updates the offer flags, and sends the answer if bSend says that this side made the decision.
void CMessangeDlg::ToggleAfterLine(int kind, BOOL bSend, const messenger::FilledLine &line, long) {
    const WORD own = g_pConfDlg ? g_pConfDlg->localUser.userIndex : 0;
    const auto yesNo = [&] { return std::vector<messenger::Range>{line.words[0], line.words[1]}; };
    const auto cancelWord = [&] { return std::vector<messenger::Range>{line.words[2]}; };
    switch (kind) {
    case kOfferReceived:
        ShowLinks(kOfferLinks, yesNo());
        break;
    case kOfferAccepted:
        HideLinks(kOfferLinks);
        waitingForAnswer = FALSE;
        incomingOfferPending = FALSE;
        // The peer took our offer, so the waiting state is cleared and the transfer begins.
        StartSendThread();
        break;
    case kOfferRefused:
        HideLinks(kOfferLinks);
        incomingOfferPending = FALSE;
        // With bSend set, this side ended the offer: the event is signalled whether or not there
        // is a connection, and the peer is told only if there is one.
        if (bSend) {
            ::SetEvent(sendEvent);
            if (Wire().Connected())
                Wire().FileAnswer(own, peerIndex, FALSE);
        }
        break;
    case kOfferSent:
        ShowLinks(kCancelLink, cancelWord());
        break;
    case kOfferTaken:
        // Yes and no give way to a cancel word, as the transfer can now be broken off but no
        // longer refused.
        HideLinks(kOfferLinks);
        ShowLinks(kCancelLink, cancelWord());
        if (bSend && Wire().Connected())
            Wire().FileAnswer(own, peerIndex, TRUE);
        incomingOfferPending = FALSE;
        break;
    case kInvitation:
        ShowLinks(kInviteLinks, yesNo());
        break;
    case kInviteAccepted:
    case kInviteRefused:
        // With a second click armed, AddMessageLine has just hidden the group and blanked its
        // ranges, so the words of the last invitation are made clickable again from the saved
        // copy.
        if (secondClickArmed && !links[kInviteLinks].shown)
            ShowLinks(kInviteLinks, lastInviteWords);
        if (bSend && Wire().Connected())
            Wire().InviteAnswer(own, peerIndex, kind == kInviteAccepted);
        break;
    default:
        break;
    }
    // Kept apart from the link group because HideLinks wipes the group's own ranges.
    if (kind == kInvitation)
        lastInviteWords = yesNo();
}

// Cuts the oldest lines once historyLines exceeds maxLines, then corrects the stored ranges. The
// counter is kept by AddMessageLine, which spares reading the whole text for every message.
void CMessangeDlg::TrimHistory() {
    const HWND out = History();
    // The whole text is read only when the count of lines says it is over.
    if (!out || historyLines <= maxLines)
        return;
    GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
    const LRESULT chars = ::SendMessageW(out, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
    // One extra character for the terminating null that EM_GETTEXTEX writes; the resize further
    // down drops it again. The buffer size in get.cb is in bytes, not characters.
    std::wstring text(static_cast<size_t>(chars) + 1, L'\0');
    GETTEXTEX get{};
    get.cb = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    // The default flag returns a paragraph end as a single carriage return, so an index into this
    // text is also a position in the control and cut can be used for the selection.
    get.flags = GT_DEFAULT;
    get.codepage = 1200;
    text.resize(static_cast<size_t>(::SendMessageW(out, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                                                   reinterpret_cast<LPARAM>(text.data()))));
    const long cut = messenger::TrimLength(text, maxLines, trimLines);
    if (cut <= 0)
        return;
    ::SendMessageW(out, EM_SETSEL, 0, cut);
    // Replacing the selected front part with nothing deletes it.
    history.InsertTextAtSel(L"");
    historyLines -= trimLines;
    for (Links &l : links) {
        bool any = false;
        // Removing text from the front moves all that follows: after a cut of 200, a word at 250
        // to 253 sits at 50 to 53. Without this, later hiding would strip the link effect from the
        // wrong characters.
        for (messenger::Range &r : l.words) {
            r = messenger::AfterTrim(r, cut);
            any = any || !r.Empty();
        }
        // A group whose words went with the old lines is no longer shown.
        l.shown = l.shown && any;
    }
    for (messenger::Range &r : lastInviteWords)
        r = messenger::AfterTrim(r, cut);
}

// Draws attention to a new line. The first flash comes at once and further ones each second from
// OnTimer; if the window counts as active, a running flash timer is stopped instead.
void CMessangeDlg::Flash() {
    if (!m_hWnd)
        return;
    if (active) {
        ::KillTimer(m_hWnd, kFlashTimer);
        return;
    }
    ::FlashWindow(m_hWnd, TRUE);
    ::SetTimer(m_hWnd, kFlashTimer, 1000, nullptr);
}

// Keeps the active flag that Flash relies on. After minimising by the window's own button the
// message is still evaluated; after a system minimise this one message is skipped and active stays
// as it was.
void CMessangeDlg::OnActivate(UINT state) {
    if (minimisedByButton) {
        minimisedByButton = FALSE;
    } else if (minimisedBySystem) {
        minimisedBySystem = FALSE;
        return;
    }
    if (state == WA_INACTIVE) {
        active = FALSE;
    } else if (state == WA_ACTIVE) {
        if (firstActivationPending && !openedByUser) {
            // An incoming event's window is not seen by being shown.
            firstActivationPending = FALSE;
            active = FALSE;
        } else {
            firstActivationPending = FALSE;
            ::KillTimer(m_hWnd, kFlashTimer);
            active = TRUE;
        }
    }
}

void CMessangeDlg::OnTimer(UINT id) {
    switch (id) {
    case kFlashTimer:
        ::FlashWindow(m_hWnd, TRUE);
        // Eight ticks at one second each, so the flashing ends by itself after about eight seconds
        // even if nobody looks at the window.
        if (++flashCount >= 8) {
            flashCount = 0;
            ::KillTimer(m_hWnd, kFlashTimer);
        }
        return;
    // Windows timers repeat, so each is stopped before OnTransferEnd; otherwise it could fire
    // again while that call is still busy.
    case kSendEndTimer:
    case kReceiveEndTimer:
        ::KillTimer(m_hWnd, id);
        OnTransferEnd(id);
        return;
    case kJoinWaitTimer:
        // Polls until the session reports that the current room has been left, and only then
        // accepts the invitation.
        if (g_pConfDlg && !g_pConfDlg->inRoom) {
            ::KillTimer(m_hWnd, id);
            AcceptInvitation();
        } else if (++joinWaitTicks >= kJoinWaitTicks) {
            // The room was never left: the invitation cannot be taken.
            ::KillTimer(m_hWnd, id);
            joinWaitTicks = 0;
            AddLog(LOG_INFO,
                   L"[CMessangeDlg] the room was not left within %d s; invitation of %s not accepted",
                   kJoinWaitTicks, peerId.c_str());
            // Set before the line is added: it makes AddMessageLine take down the yes and no words
            // although bSend is FALSE. That FALSE also keeps an acceptance from being sent to the
            // peer.
            acceptFailed = TRUE;
            AddMessageLine(kInviteAccepted, peerName, Text(L"IDS_MSG_INVITE_ACCEPTFAILED"), FALSE);
        }
        return;
    default:
        return;
    }
}

// Sees keys before the dialog manager does. Esc is swallowed so that it does not close the window,
// and Enter sends the input text whichever control has the focus.
BOOL CMessangeDlg::PreTranslateMessage(MSG *msg) {
    if (toolTip.m_hWnd && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) {
        MSG copy = *msg; // the relay turns the point into the tool's coordinates
        toolTip.RelayEvent(&copy);
    }
    if (msg->message == WM_KEYDOWN && m_hWnd) {
        if (msg->wParam == VK_ESCAPE || msg->wParam == VK_CANCEL)
            return TRUE;
        if (msg->wParam == VK_RETURN) {
            if (!input.m_hWnd)
                return TRUE;
            ::SetFocus(input.m_hWnd);
            const int length = ::GetWindowTextLengthW(input.m_hWnd);
            // Room for the text plus its terminating null; the resize then cuts the string to what
            // was really copied.
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            text.resize(static_cast<size_t>(::GetWindowTextW(input.m_hWnd, text.data(), length + 1)));
            if (text.empty())
                return TRUE;
            // The handle is held in a local variable because sending may end with the window
            // destroyed. The IsWindow check then avoids touching the members of an object that may
            // be gone.
            const HWND box = input.m_hWnd;
            SendTypedText(text);
            if (::IsWindow(box))
                ::SetWindowTextW(box, L"");
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

// Two commands are answered locally and do not reach the peer, because kTyped lines are not sent.
// The match ignores case but covers the whole text: "/STATE" works, while "/state now" goes out as
// chat.
void CMessangeDlg::SendTypedText(const std::wstring &text) {
    if (text.empty())
        return;
    IConfDlg *const session = g_pConfDlg;
    const S_LOCALUSERINFO user = session ? session->GetLocalUserInfo() : S_LOCALUSERINFO{};
    if (::lstrcmpiW(text.c_str(), L"/state") == 0) {
        AddMessageLine(kTyped, user.name, L"\n*State\n%s, %d, %d\r\n", FALSE,
                       {user.serverAddress, std::to_wstring(user.port), std::to_wstring(user.userIndex)});
        return;
    }
    if (::lstrcmpiW(text.c_str(), L"/credit") == 0) {
        std::array<std::wstring, 5> names;
        // Called without an object, so the command also works when there is no session.
        IConfDlg::GetCreditNames(names);
        AddMessageLine(kTyped, user.name, L"\n*Credits\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n", FALSE,
                       {names[0], names[1], names[2], names[3], names[4]});
        return;
    }
    AddMessageLine(kChat, user.name, text, TRUE);
}

void CMessangeDlg::OnCommand(UINT id) {
    switch (id) {
    case IDC_MSG_MINIMIZE:
        // Set before the message is sent, because the WM_SYSCOMMAND handler uses it to tell this
        // button from a minimise through the system.
        minimisedByButton = TRUE;
        ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return;
    // The rectangle must be taken before the window grows: SavePlacement writes restoreRect as the
    // position to remember while maximised is set.
    case IDC_MSG_MAXIMIZE:
        ::GetWindowRect(m_hWnd, &restoreRect);
        maximised = TRUE;
        ::PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_MSG_MAXIMIZE), SW_HIDE);
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_MSG_RESTORE), SW_SHOW);
        FocusInput();
        return;
    case IDC_MSG_RESTORE:
        maximised = FALSE;
        ::PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_MSG_MAXIMIZE), SW_SHOW);
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_MSG_RESTORE), SW_HIDE);
        FocusInput();
        return;
    case IDC_MSG_CLOSE:
        OnCloseButton();
        return;
    case IDC_MSG_SAVE:
        if (g_pConfDlg)
            g_pConfDlg->SaveChatText(History(), m_hWnd);
        FocusInput();
        return;
    case IDC_MSG_FILESEND:
        OnSendFileButton();
        return;
    case IDC_MSG_INVITE:
        if (g_pConfDlg)
            InvitePeer(g_pConfDlg->localUser.id, g_pConfDlg->localUser.name, peerId, peerName, room);
        return;
    default:
        return;
    }
}

// Moves and resizes a window that draws its own frame. Returns true if the message is used up and
// false if the base class should have it. The point arrives in client coordinates and is converted
// to screen coordinates where it is compared with the window rectangle.
bool CMessangeDlg::OnMouse(UINT message, WPARAM, LPARAM lParam) {
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_LBUTTONDOWN: {
        if (maximised)
            return true;
        ::ClientToScreen(m_hWnd, &at);
        const LRESULT hit = HitTestResizeBorderAt(window, at);
        // Away from the borders, the press is passed on as a press on a caption, and Windows runs
        // its normal move loop. The capture must be released first for that loop to take over the
        // mouse.
        if (hit == HTCLIENT) {
            ::ReleaseCapture();
            ::SendMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
        } else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
            // The hit codes from HTLEFT to HTBOTTOMRIGHT are consecutive, so the range test covers
            // the four edges and four corners. A nonzero resizeEdge marks a resize in progress
            // until the button is released.
            resizeEdge = static_cast<int>(hit);
            ::SetCapture(m_hWnd);
        }
        return true;
    }
    case WM_MOUSEMOVE: {
        if (!resizeEdge)
            return false;
        ::ClientToScreen(m_hWnd, &at);
        RECT work{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        // Only the dragged edges change; the opposite ones stay where they are. With the right
        // edge at 500 and a minimum width of 300, a pointer at x 250 gives a left edge of 200. The
        // work area limit is applied last, so it wins over the minimum size.
        RECT r = window;
        const bool left = resizeEdge == HTLEFT || resizeEdge == HTTOPLEFT || resizeEdge == HTBOTTOMLEFT;
        const bool right = resizeEdge == HTRIGHT || resizeEdge == HTTOPRIGHT || resizeEdge == HTBOTTOMRIGHT;
        const bool top = resizeEdge == HTTOP || resizeEdge == HTTOPLEFT || resizeEdge == HTTOPRIGHT;
        const bool bottom =
            resizeEdge == HTBOTTOM || resizeEdge == HTBOTTOMLEFT || resizeEdge == HTBOTTOMRIGHT;
        if (left)
            r.left = std::max(std::min(at.x, static_cast<LONG>(r.right - minWidth)), work.left);
        if (right)
            r.right = std::min(std::max(at.x, static_cast<LONG>(r.left + minWidth)), work.right);
        if (top)
            r.top = std::max(std::min(at.y, static_cast<LONG>(r.bottom - kMinHeight)), work.top);
        if (bottom)
            r.bottom = std::min(std::max(at.y, static_cast<LONG>(r.top + kMinHeight)), work.bottom);
        ::SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }
    case WM_LBUTTONUP:
        if (!resizeEdge)
            return false;
        resizeEdge = 0;
        ::ReleaseCapture();
        return true;
    case WM_LBUTTONDBLCLK:
        // Only a double click inside the title strip switches between maximised and restored, by
        // the same path as the two buttons. Elsewhere it is swallowed.
        if (at.x >= 1 && at.x < window.right - window.left && at.y >= 1 && at.y < kTitleHeight)
            OnCommand(maximised ? IDC_MSG_RESTORE : IDC_MSG_MAXIMIZE);
        return true;
    default:
        return false;
    }
}

// Paints the whole client area itself, since WM_ERASEBKGND is answered without erasing. BeginPaint
// has to be matched by EndPaint on both ways out, or Windows would keep sending WM_PAINT.
void CMessangeDlg::Paint() {
    PAINTSTRUCT ps;
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (::IsIconic(m_hWnd)) {
        // Minimised, the window shows its icon in the middle.
        if (const auto icon = reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_GETICON, ICON_BIG, 0)))
            ::DrawIcon(dc, (client.right - ::GetSystemMetrics(SM_CXICON) + 1) / 2,
                       (client.bottom - ::GetSystemMetrics(SM_CYICON) + 1) / 2, icon);
        ::EndPaint(m_hWnd, &ps);
        return;
    }
    RECT below = client;
    // PaintTitle returns the height at which the title ends, and the plain background starts
    // there.
    below.top = PaintTitle(dc, client.right);
    if (const HBRUSH fill = ::CreateSolidBrush(kBackground)) {
        ::FillRect(dc, &below, fill);
        ::DeleteObject(fill);
    }
    if (const HPEN pen = ::CreatePen(PS_SOLID, 1, kBorder)) {
        const HGDIOBJ oldPen = ::SelectObject(dc, pen);
        // The hollow brush makes Rectangle draw just the border and leave the filled area alone.
        // The old pen and brush go back before the pen is deleted, because a selected object must
        // not be deleted.
        const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
        ::Rectangle(dc, client.left, client.top, client.right, client.bottom);
        ::SelectObject(dc, oldBrush);
        ::SelectObject(dc, oldPen);
        ::DeleteObject(pen);
    }
    ::EndPaint(m_hWnd, &ps);
}

// Returns true with result set when a message is finished here. Cases that break still go to the
// base class, even if they have already done some work, as WM_ACTIVATE, WM_SIZE and WM_DROPFILES
// do.
bool CMessangeDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_COMMAND:
        // IDOK and IDCANCEL are left to the base class, so a cancel arrives in OnCancel and not in
        // OnCommand.
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) {
            OnCommand(LOWORD(wParam));
            result = 0;
            return true;
        }
        break;
    case WM_NOTIFY: {
        // Notifications begin with an NMHDR, so the id and code may be read through this pointer.
        // The link fields are read only after the code is known to be EN_LINK.
        const auto *link = reinterpret_cast<const ENLINK *>(lParam);
        if (link && link->nmhdr.idFrom == IDC_MSG_HISTORY && link->nmhdr.code == EN_LINK &&
            link->msg == WM_LBUTTONUP) {
            OnLinkClicked({link->chrg.cpMin, link->chrg.cpMax});
            result = 0;
            return true;
        }
        break;
    }
    // wParam is the timer id and lParam the delay in milliseconds. A window's timer has to be set
    // by the thread that owns the window, so other threads ask for it through this message.
    case kArmTimerMessage:
        ::SetTimer(m_hWnd, static_cast<UINT_PTR>(wParam), static_cast<UINT>(lParam), nullptr);
        result = 0;
        return true;
    case WM_TIMER:
        OnTimer(static_cast<UINT>(wParam));
        result = 0;
        return true;
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam));
        break;
    case WM_SIZE:
        // Sizes can arrive before the child controls exist; there is nothing to lay out then.
        if (History())
            LayoutControls();
        break;
    case WM_GETMINMAXINFO: {
        auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
        RECT work{};
        // Limits a maximised window to the size of the work area, which leaves room for the
        // taskbar. If the query fails, the default from Windows stays.
        if (::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
            info->ptMaxSize = {work.right - work.left, work.bottom - work.top};
        info->ptMinTrackSize = {minWidth, kMinHeight};
        result = 0;
        return true;
    }
    case WM_PAINT:
        Paint();
        result = 0;
        return true;
    case WM_ERASEBKGND:
        // Claims the background as erased. Paint covers the area anyway, and erasing first would
        // make it flicker.
        result = TRUE;
        return true;
    case WM_SETCURSOR: {
        // wParam is the window under the pointer, so child controls keep their own cursors. A
        // maximised window cannot be resized by its edges and gets no sizing cursor.
        if (maximised || reinterpret_cast<HWND>(wParam) != m_hWnd)
            break;
        POINT at{};
        RECT window{};
        ::GetCursorPos(&at);
        ::GetWindowRect(m_hWnd, &window);
        const LRESULT hit = HitTestResizeBorderAt(window, at);
        LPCWSTR shape = hit == HTLEFT || hit == HTRIGHT            ? IDC_SIZEWE
                        : hit == HTTOP || hit == HTBOTTOM          ? IDC_SIZENS
                        : hit == HTTOPLEFT || hit == HTBOTTOMRIGHT ? IDC_SIZENWSE
                        : hit == HTTOPRIGHT || hit == HTBOTTOMLEFT ? IDC_SIZENESW
                                                                   : nullptr;
        if (!shape)
            break;
        ::SetCursor(::LoadCursorW(nullptr, shape));
        result = TRUE;
        return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDBLCLK:
        if (OnMouse(message, wParam, lParam)) {
            result = 0;
            return true;
        }
        break;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command itself, so they are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_MINIMIZE && !minimisedByButton)
            minimisedBySystem = TRUE;
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            OnCloseButton();
            result = 0;
            return true;
        }
        break;
    case WM_CLOSE:
        OnClose();
        result = 0;
        return true;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        break;
    default:
        break;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

void CMessangeDlg::OnCancel() {
    // Esc never reaches here (swallowed); IDCANCEL from the window's own close goes the close way.
    OnClose();
}

// Closes in a fixed order: ask about a running transfer, save the position while the window
// exists, give back the slot, drop the transfer, then stop and join the sender. The join blocks
// this thread until the sender ends.
void CMessangeDlg::OnClose() {
    if (!ConfirmCloseWithTransfer()) {
        closeRefused = TRUE;
        return;
    }
    SavePlacement();
    maximised = FALSE;
    room = invitedRoom = kNoRoom;
    openedByUser = FALSE;
    // At shutdown the slot is not handed back, and PostNcDestroy follows the same rule.
    if (!closingAtShutdown && g_pConfDlg)
        g_pConfDlg->ReleaseMessengerSlot(peerId, peerIndex);
    DropTransfer();
    cancel = true;
    if (sendEvent)
        ::SetEvent(sendEvent);
    if (sender.joinable())
        sender.join();
    // Must stay the last step: destroying the window leads to PostNcDestroy, which may delete this
    // object. With keepObject set, the caller destroys the window itself.
    if (!keepObject && m_hWnd)
        DestroyWindow();
}

// keepObject holds back the DestroyWindow inside OnClose, so the members can still be read once it
// returns. The window is then destroyed here as the final act.
void CMessangeDlg::OnCloseButton() {
    keepObject = TRUE;
    OnClose();
    if (closeRefused) {
        closeRefused = keepObject = FALSE;
        return;
    }
    keepObject = FALSE;
    if (m_hWnd)
        DestroyWindow();
}

void CMessangeDlg::CloseOnShutdown() {
    // Set first, since both OnClose and PostNcDestroy look at it before releasing the slot.
    closingAtShutdown = TRUE;
    if (!m_hWnd) {
        DropTransfer();
        return;
    }
    // The window may delete this object while it goes.
    OnClose();
}

// Runs when the window is already gone. The slot is released here as well, for a window destroyed
// without going through OnClose.
void CMessangeDlg::PostNcDestroy() {
    if (g_pConfDlg) {
        if (!closingAtShutdown)
            g_pConfDlg->ReleaseMessengerSlot(peerId, peerIndex);
        // Clears the session's pointers to this window before the object may be deleted, so that
        // none of them is left dangling.
        for (CMessangeDlg *&window : g_pConfDlg->messengers)
            if (window == this)
                window = nullptr;
    }
    // With deleteOnDestroy the object must come from new, and nothing may touch a member after
    // this line.
    if (deleteOnDestroy)
        delete this;
}
