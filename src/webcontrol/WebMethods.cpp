// What each of the page's methods does: the request checks, the commands to the client and
// their text fields. The method table (CtrlDispatch.cpp) calls these after the site lock.
#include "BLWebManagerCtrl.h"

#include "SiteLock.h"
#include "Utf16Text.h"
#include "webcontrol/wire/ChannelText.h"

namespace webctl {

namespace {
std::wstring Number(long value) {
    return Wide(webwire::DecimalText(value));
}
// An empty field still takes its place between line feeds, so "7", "" and "x" become "7\n\nx" and
// the later fields keep their positions. The fields themselves are not inspected, so callers run
// FieldsAreClean over page text first.
std::wstring Join(std::initializer_list<std::wstring> fields) {
    std::wstring text;
    bool first = true;
    for (const std::wstring &field : fields) {
        if (!first)
            text.push_back(L'\n');
        text += field;
        first = false;
    }
    return text;
}
// Longest conference title passed on, in wchar_t units; a shorter title goes through whole.
constexpr size_t kTitleUnits = 128;
} // namespace

bool CBLWebManagerCtrl::ConnectedCheck() {
    if (m_bConnected)
        return true;
    FireOCXError(OCXERR_NOT_CONNECTED);
    return false;
}

// The search runs only while no client window is held; a handle already held is accepted as it
// stands. OCXERR_CLIENT_LOST therefore fires only when there is no handle and the search fails
// too.
bool CBLWebManagerCtrl::ClientCheck() {
    if (m_hClient || ClientSearch())
        return true;
    FireOCXError(OCXERR_CLIENT_LOST);
    return false;
}

// Takes pointers so that no string is copied; each must be non-null. The first field with a line
// feed ends the check, and the log line names the method but not the field's content. Numbers need
// no such check, since their decimal text holds no line feed.
bool CBLWebManagerCtrl::FieldsAreClean(const wchar_t *method,
                                       std::initializer_list<const std::wstring *> fields) const {
    for (const std::wstring *field : fields) {
        if (webwire::HasLineFeed(U16(*field))) {
            Log(LOG_ERROR, L"[%s] refused: a line feed inside a field would shift the client's fields",
                method);
            return false;
        }
    }
    return true;
}

// Login state is cleared and reported even when no client can be found, because the return for a
// missing client comes after both flags and the event. m_bInLobby still has its old value while
// OnResultLoginComplete is being fired.
void CBLWebManagerCtrl::SetLogout() {
    m_bLoginComplete = 0;
    FireEvent(event::OnResultLoginComplete, {EventArg::Short(0)});
    m_bInLobby = 0;
    if (!m_hClient && !ClientSearch())
        return;
    PostToClient(ToClient_Unregister, reinterpret_cast<LPARAM>(m_hWnd));
    // The handle is dropped only after the unregister command has been posted through it. The next
    // ClientCheck then has to search again.
    m_hClient = nullptr;
}

// Returns 0 for any refusal. A result of 1 means that the checks passed and the command was handed
// over, not that the shortcut exists.
short CBLWebManagerCtrl::MakeShortCut(const std::wstring &name, const std::wstring &url) {
    if (name.empty() || url.empty())
        return 0;
    // The shortcut lands on the user's desktop: only a plain name, and only an address of the
    // service's own site.
    if (!webwire::IsPlainName(U16(name))) {
        Log(LOG_ERROR, L"[MakeShortCut] refused: \"%s\" is not a plain file name", name.c_str());
        return 0;
    }
    // An empty ServiceHost matches no address, so every shortcut is refused in that case.
    if (!webwire::IsAddressOnHost(U16(url), U16(ServiceHost()))) {
        Log(LOG_ERROR, L"[MakeShortCut] refused: \"%s\" is not an address of the service's site",
            url.c_str());
        return 0;
    }
    // IsPlainName has already ruled out control characters in the name, but the address check
    // looks only at scheme, host and port. A line feed in the path or query would get this far and
    // is stopped here.
    if (!FieldsAreClean(L"MakeShortCut", {&name, &url}))
        return 0;
    SendCopyDataToClient(ToClient_MakeShortcut, Join({name, url}));
    return 1;
}

void CBLWebManagerCtrl::REQConfDelete(short index) {
    // The cast keeps the sign, so an index of -1 arrives as an LPARAM of -1.
    PostToClient(ToClient_ConfDelete, static_cast<LPARAM>(index));
}

void CBLWebManagerCtrl::REQConfJoin(short roomIndex) {
    // The checks run left to right and stop at the first failure, so without a connection only
    // OCXERR_NOT_CONNECTED is fired from this line.
    if (!ConnectedCheck() || !LobbyCheck() || !CheckClientReady())
        return;
    SendCopyDataToClient(ToClient_ConfJoin, Number(roomIndex));
}

void CBLWebManagerCtrl::REQConfList() {
    if (!ConnectedCheck() || !LobbyCheck() || !ClientCheck())
        return;
    PostToClient(ToClient_ConfList, reinterpret_cast<LPARAM>(m_hWnd));
}

void CBLWebManagerCtrl::REQConfOpen(short roomType, const std::wstring &code, const std::wstring &title,
                                    const std::wstring &password) {
    // The whole title is checked before it is cut, so a line feed at position 200 refuses the call
    // although only the first 128 units would be sent.
    if (!FieldsAreClean(L"REQConfOpen", {&code, &title, &password}))
        return;
    if (!ConnectedCheck() || !LobbyCheck() || !CheckClientReady())
        return;
    SendCopyDataToClient(ToClient_ConfOpen,
                         Join({Number(roomType), code, title.substr(0, kTitleUnits), password}));
}

void CBLWebManagerCtrl::REQConfInUserList(short index) {
    if (!ConnectedCheck() || !LobbyCheck())
        return;
    PostToClient(ToClient_ConfUserList, static_cast<LPARAM>(index));
}

void CBLWebManagerCtrl::REQOnlineUserList() {
    if (!ConnectedCheck() || !LobbyCheck())
        return;
    SendCopyDataToClient(ToClient_OnlineUserList, WindowText());
}

void CBLWebManagerCtrl::REQSendMessage(const std::wstring &id, const std::wstring &name, short video) {
    // A refused message leaves only the log line from FieldsAreClean; the page gets no return
    // value or error event from here.
    if (FieldsAreClean(L"REQSendMessage", {&id, &name}))
        SendCopyDataToClient(ToClient_SendMessage, Join({id, name, Number(video)}));
}

void CBLWebManagerCtrl::SetAgendaFilePath(short reserved, short slideShow, const std::wstring &code,
                                          const std::wstring &path) {
    // The text check comes first, so a refused path neither starts a client search nor fires
    // OCXERR_CLIENT_LOST.
    if (!FieldsAreClean(L"SetAgendaFilePath", {&code, &path}) || !ClientCheck())
        return;
    SendCopyDataToClient(ToClient_AgendaFilePath,
                         Join({Number(reserved), Number(slideShow), code, path, WindowText()}));
}

short CBLWebManagerCtrl::ASKConferening() {
    // Read before the search so that the error reflects what was known at the time of the call: a
    // handle held earlier gives OCXERR_CLIENT_LOST, none gives OCXERR_CLIENT_NOT_FOUND.
    const bool knownBefore = m_hClient != nullptr;
    // Unlike ClientCheck, this searches even when a handle is held, so the answer does not rest on
    // an old one. The page receives 1 in a conference, 0 outside one and 2 without a client.
    if (ClientSearch())
        return m_bInConference ? 1 : 0;
    FireOCXError(knownBefore ? OCXERR_CLIENT_LOST : OCXERR_CLIENT_NOT_FOUND);
    return 2;
}

void CBLWebManagerCtrl::REQConfInvite(const std::wstring &id, const std::wstring &name) {
    if (FieldsAreClean(L"REQConfInvite", {&id, &name}))
        SendCopyDataToClient(ToClient_ConfInvite, Join({id, name}));
}

void CBLWebManagerCtrl::REQRsvConfDelete(const std::wstring &code) {
    if (FieldsAreClean(L"REQRsvConfDelete", {&code}))
        SendCopyDataToClient(ToClient_ReservedConfDelete, code);
}

void CBLWebManagerCtrl::REQRemoteCtrl(const std::wstring &id, const std::wstring &name) {
    if (FieldsAreClean(L"REQRemoteCtrl", {&id, &name}))
        SendCopyDataToClient(ToClient_RemoteControl, Join({id, name}));
}

void CBLWebManagerCtrl::SetConferenceMirrorMode(short change, short invite, short videoQuality) {
    SendCopyDataToClient(ToClient_MirrorMode,
                         Join({Number(change), Number(invite), Number(videoQuality), WindowText()}));
}

void CBLWebManagerCtrl::GetUsePPTSlideShow() {
    SendToClient(ToClient_QueryPptSlideShow, reinterpret_cast<LPARAM>(m_hWnd));
}

void CBLWebManagerCtrl::SetConfSetting(long kind, const std::wstring &value) {
    if (FieldsAreClean(L"SetConfSetting", {&value}))
        SendCopyDataToClient(ToClient_ConfSetting, Join({Number(kind), value}));
}

void CBLWebManagerCtrl::SetConfType(short type, short maxUsers, short modifiedMaxUsers) {
    SendCopyDataToClient(ToClient_ConfType, Join({Number(type), Number(maxUsers), Number(modifiedMaxUsers)}));
}

void CBLWebManagerCtrl::SetEbook(const std::wstring &title, long level, long step, long page) {
    if (FieldsAreClean(L"SetEbook", {&title}))
        SendCopyDataToClient(ToClient_Ebook, Join({title, Number(level), Number(step), Number(page)}));
}

void CBLWebManagerCtrl::SendCall(const std::wstring &kind, const std::wstring &name,
                                 const std::wstring &number) {
    if (!FieldsAreClean(L"SendCall", {&kind, &name, &number}) || !ClientCheck())
        return;
    SendCopyDataToClient(ToClient_SendCall, Join({kind, name, number}));
}

void CBLWebManagerCtrl::SetConfTypeComplete() {
    SendCopyDataToClient(ToClient_ConfTypeComplete, std::wstring());
}

// The client's field order differs from the parameter order: inDialog is sent last, after width
// and height.
void CBLWebManagerCtrl::SetURLInfo(short type, const std::wstring &url, short inDialog, short width,
                                   short height) {
    if (FieldsAreClean(L"SetURLInfo", {&url}))
        SendCopyDataToClient(ToClient_UrlInfo,
                             Join({Number(type), url, Number(width), Number(height), Number(inDialog)}));
}

void CBLWebManagerCtrl::REQConfJoinThroughConfCode(const std::wstring &code) {
    if (!FieldsAreClean(L"REQConfJoinThroughConfCode", {&code}))
        return;
    if (!ConnectedCheck() || !LobbyCheck())
        return;
    SendCopyDataToClient(ToClient_ConfJoinByCode, code);
}

void CBLWebManagerCtrl::REQUserRoomIndex(const std::wstring &id) {
    if (FieldsAreClean(L"REQUserRoomIndex", {&id}))
        SendCopyDataToClient(ToClient_UserRoomIndex, id);
}

std::wstring CBLWebManagerCtrl::GetData(const std::wstring &query) {
    // Fields count from zero, so this is the second one: "a\nb\nc" gives "b", and a query without
    // a line feed gives an empty text.
    return Wide(webwire::FieldAt(U16(query), 1));
}

void CBLWebManagerCtrl::REQEbookTxtSet(const std::wstring &text, long length) {
    // The e-book text is one free text, line feeds included.
    if (!text.empty() && static_cast<long long>(text.size()) <= length)
        SendCopyDataToClient(ToClient_EbookText, text);
}

} // namespace webctl
