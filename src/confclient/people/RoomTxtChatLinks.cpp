// The room chat's links: the presenter requests' permit and deny links, taken from the last
// occurrences of their texts right after the request's own line, and the clicks on them. A
// request keeps its link ranges as inserted, moved back by the chat's trim of old lines.
#include "RoomTxtChatDlg.h"

#include "net/VLInterface.h"
#include "people/RoomUserInfo.h"
#include "session/IConfDlg.h"
#include "session/LanguageTextTable.h"
#include "shell/ClientLog.h"

#include <commdlg.h>
#include <richedit.h>

namespace {

IConfDlg *Session() {
    return g_pConfDlg;
}

// Without a session the text is empty, which FindLastOccurrence reports as not found, so no link
// is set.
std::wstring LinkText(const wchar_t *key) {
    return Session() ? Session()->LoadText(key) : std::wstring();
}

} // namespace

// Walks forward through all matches and keeps the last one, ignoring letter case because
// FR_MATCHCASE is not passed. The empty range {0, 0} means not found; IsLinkAt and SetLink both do
// nothing with it.
CHARRANGE CRoomTxtChatDlg::FindLastOccurrence(const std::wstring &text) const {
    CHARRANGE last{0, 0};
    const HWND out = OutputField();
    if (!out || text.empty())
        return last;
    FINDTEXTEXW find{};
    // A cpMax of -1 searches to the end of the text.
    find.chrg = {0, -1};
    find.lpstrText = text.c_str();
    while (::SendMessageW(out, EM_FINDTEXTEXW, FR_DOWN, reinterpret_cast<LPARAM>(&find)) >= 0) {
        last = find.chrgText;
        // Continuing behind the match is what makes the loop end: after a match at 40 to 46 the
        // next search starts at 46.
        find.chrg.cpMin = find.chrgText.cpMax;
    }
    return last;
}

// Reading the format needs the range selected, and the selection is left there; SetLink drops it
// again when it follows.
BOOL CRoomTxtChatDlg::IsLinkAt(const CHARRANGE &range) const {
    const HWND out = OutputField();
    if (!out || range.cpMax <= range.cpMin)
        return FALSE;
    ::SendMessageW(out, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    ::SendMessageW(out, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return (format.dwEffects & CFE_LINK) ? TRUE : FALSE;
}

void CRoomTxtChatDlg::SetLink(const CHARRANGE &range, BOOL on) {
    const HWND out = OutputField();
    if (!out || range.cpMax <= range.cpMin)
        return;
    ::SendMessageW(out, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    // Masking just the link effect keeps the line's colour and font as they are.
    format.dwMask = CFM_LINK;
    format.dwEffects = on ? CFE_LINK : 0;
    ::SendMessageW(out, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    ::SendMessageW(out, EM_SETSEL, static_cast<WPARAM>(-1), -1);
}

// Ranges are half-open character positions: a permit text of 6 characters at 120 gives 120 and
// 126. For another kind, or a text that is not found, the values stay 0.
void CRoomTxtChatDlg::GetRequestLinkRanges(uint32_t (&ranges)[4], int kind, const std::wstring &) {
    for (uint32_t &r : ranges)
        r = 0;
    if (kind != 5)
        return;
    const CHARRANGE permit = FindLastOccurrence(LinkText(L"IDS_MSG_PERMIT"));
    const CHARRANGE deny = FindLastOccurrence(LinkText(L"IDS_MSG_DENY"));
    SetLink(permit, TRUE);
    SetLink(deny, TRUE);
    ranges[0] = static_cast<uint32_t>(permit.cpMin);
    ranges[1] = static_cast<uint32_t>(permit.cpMax);
    ranges[2] = static_cast<uint32_t>(deny.cpMin);
    ranges[3] = static_cast<uint32_t>(deny.cpMax);
}

void CRoomTxtChatDlg::DisableLinkIfActive(int, const std::wstring &text) {
    const CHARRANGE last = FindLastOccurrence(text);
    if (IsLinkAt(last))
        SetLink(last, FALSE);
}

// False leaves the notification to other handlers; true means it came from the output and is dealt
// with, whether or not it led to an action.
bool CRoomTxtChatDlg::OnLinkNotify(LPARAM lParam, LRESULT &result) {
    const auto *link = reinterpret_cast<const ENLINK *>(lParam);
    if (!link || link->nmhdr.code != EN_LINK || link->nmhdr.hwndFrom != OutputField())
        return false;
    // Zero lets the rich edit go on with its own handling of the mouse message.
    result = 0;
    if (link->msg != WM_LBUTTONDOWN)
        return true;
    const LONG length = link->chrg.cpMax - link->chrg.cpMin;
    if (length <= 0 || length > 259)
        return true;
    // EM_GETTEXTRANGE also writes a terminating null, hence the extra character; the returned
    // count excludes it and gives the final length.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    TEXTRANGEW range{link->chrg, text.data()};
    text.resize(static_cast<size_t>(
        ::SendMessageW(OutputField(), EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range))));
    // The link's start identifies the request: FindRequestAt compares it with the stored permit
    // and deny starts. The answer is posted, so it changes the text after this notification has
    // returned.
    const WPARAM position = static_cast<WPARAM>(link->chrg.cpMin);
    const std::wstring cancel = LinkText(L"IDS_MSG_CANCEL");
    if (!cancel.empty() && SameTextNoCase(text, cancel))
        OnCancelLinkClicked();
    else if (text == LinkText(L"IDS_MSG_PERMIT"))
        ::PostMessageW(m_hWnd, WM_PRESENTER_PERMIT, position, 0);
    else if (text == LinkText(L"IDS_MSG_DENY"))
        ::PostMessageW(m_hWnd, WM_PRESENTER_DENY, position, 0);
    else if (OnReceivedFileClicked(text))
        return true; // the shown folder keeps the focus
    if (const HWND in = InputField())
        ::SetFocus(in);
    return true;
}

// The pointer goes into the vector and is invalid once a request is added or erased.
CRoomTxtChatDlg::PresenterRequest *CRoomTxtChatDlg::FindRequestAt(uint32_t position) {
    for (PresenterRequest &request : presenterRequests)
        if (!request.voided && (request.permitStart == position || request.denyStart == position))
            return &request;
    return nullptr;
}

// In player mode both the record and its links stay untouched.
void CRoomTxtChatDlg::DisarmPresenterRequest(uint32_t permitStart, uint32_t permitEnd, uint32_t denyStart,
                                             uint32_t denyEnd, uint16_t user) {
    const IConfDlg *s = Session();
    if (s && s->playerMode)
        return;
    // A record whose text the trim cut away is no request of his any more.
    for (auto it = presenterRequests.begin(); it != presenterRequests.end(); ++it)
        if (it->userIndex == user && !it->voided) {
            // Takes the user's first pending record; the erase invalidates the iterator, so the
            // loop must stop here.
            presenterRequests.erase(it);
            break;
        }
    // The ranges come from the caller, so the links are removed even when no record was found.
    SetLink({static_cast<LONG>(permitStart), static_cast<LONG>(permitEnd)}, FALSE);
    SetLink({static_cast<LONG>(denyStart), static_cast<LONG>(denyEnd)}, FALSE);
}

void CRoomTxtChatDlg::PermitPresenterRequest(uint32_t position) {
    IConfDlg *s = Session();
    const PresenterRequest *found = FindRequestAt(position);
    if (!found || !s)
        return;
    // Copied because DisarmPresenterRequest erases the record that found points to.
    const PresenterRequest request = *found;
    if (s->conn)
        s->conn->SendSetPresenter(request.userIndex, TRUE);
    s->SetPresenter(request.userIndex);
    DisarmPresenterRequest(request.permitStart, request.permitEnd, request.denyStart, request.denyEnd,
                           request.userIndex);
}

void CRoomTxtChatDlg::DenyPresenterRequest(uint32_t position) {
    IConfDlg *s = Session();
    const PresenterRequest *found = FindRequestAt(position);
    // A click on the links of a request already answered or withdrawn shows nothing.
    if (!found || !s)
        return;
    const PresenterRequest request = *found;
    if (s->conn)
        s->conn->SendPresenterRequest(TRUE, request.userIndex);
    std::wstring name;
    if (s->roomUsers)
        name = s->roomUsers->GetName(s->roomUsers->GetChannel(request.userIndex));
    // Must precede the notice: appending can trim old lines, which would shift the text away from
    // the copied ranges.
    DisarmPresenterRequest(request.permitStart, request.permitEnd, request.denyStart, request.denyEnd,
                           request.userIndex);
    const std::wstring text = FillText(s->LoadText(L"IDS_REQ_PRESENTER_ME_DENY"), {name});
    AppendChatMessage(kChatNotice, text, L"", 0);
    // The text goes in as an argument because a percent sign in the name would otherwise be read
    // as a format.
    AddLog(LOG_INFO, L"%s", text.c_str());
}

void CRoomTxtChatDlg::RedrawPresenterRequests() {
    // Iterates over a copy because each disarm erases from presenterRequests.
    const std::vector<PresenterRequest> pending = presenterRequests;
    for (const PresenterRequest &r : pending)
        if (!r.voided)
            DisarmPresenterRequest(r.permitStart, r.permitEnd, r.denyStart, r.denyEnd, r.userIndex);
    // Also drops the voided records, and those that player mode kept.
    presenterRequests.clear();
}
