// Beside the room: one-to-one messages, file offers and invitations between two users, the
// refusals when the peer is gone, the results of phone and terminal calls, and the phone book
// kept on the server. Names and lengths from the peer are checked before they are used.
#include "IConfDlg.h"

#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"
#include "people/CallToHTerminal.h"
#include "people/MessangeDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"
#include "shell/InviteNoticeDlg.h"
#include "shell/SafeFileName.h"

#include "classlib/Format.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
// Bytes in front of the payload: in text and file data bodies, a 32-bit byte count at 0 and the
// peer's user index at 4, with the payload at 8.
constexpr size_t kPeerHead = 8;
constexpr size_t kNameUnits = 260;
// Head plus a fixed name field of 260 UTF-16 units: 8 + 2 * 260 = 528 bytes.
constexpr size_t kFileRecord = kPeerHead + 2 * kNameUnits;
// As a room index it stands for no room, so an invitation carrying it is ignored without a list
// lookup.
constexpr uint16_t kNone = 0xFFFF;

// Each one-to-one code's name in the log and the smallest body it is read from; a refusal (611
// to 661) reads only the peer's user index.
struct PeerCode {
    uint32_t code;
    const wchar_t *name;
    // The fixed-offset reads in OnPeerMessage rely on this. An invitation needs 6 because its last
    // field is 16 bits wide at offset 4; a handler that reads further needs a larger value here.
    size_t minimum;
};
constexpr PeerCode kPeerCodes[] = {
    {wire::INFO_MSG_TEXT, L"INFO_MSG_TEXT", kPeerHead},
    {wire::INFO_MSG_FILE, L"INFO_MSG_FILE", kFileRecord},
    {wire::INFO_MSG_FILE_ANSWER, L"INFO_MSG_FILE_ANSWER", kFileRecord},
    {wire::INFO_MSG_FILEDATA, L"INFO_MSG_FILEDATA", kPeerHead},
    {wire::INFO_MSG_INVITE, L"INFO_MSG_INVITE", 6},
    {wire::INFO_MSG_INVITE_ANSWER, L"INFO_MSG_INVITE_ANSWER", 6},
};

// The lookup cannot fail: a code outside the table comes back as a refusal, so a new peer code
// left out of the table is checked against 2 bytes only.
PeerCode PeerCodeOf(uint32_t code) {
    for (const PeerCode &c : kPeerCodes)
        if (c.code == code)
            return c;
    return {code, L"NAK_MSG", 2};
}
} // namespace

// Turns the reason of a refused call into the key of its text. An empty key means that no message
// is to be shown, so callers must test for it before loading the text; unknown reasons still get a
// general text.
std::wstring IConfDlg::PhoneRefusalKey(uint32_t reason) {
    switch (reason) {
    case 1:
        return L"IDS_DIFFER_INVITE_ERROR_KGINFO";
    case 2:
        return L"IDS_DIFFER_INVITE_ERROR_FAILED";
    case 3:
        return L"IDS_DIFFER_INVITE_ERROR_TIMEOUT";
    case 100:
        return L"IDS_DIFFER_INVITE_ERROR_SS403";
    case 101:
        return L"IDS_DIFFER_INVITE_ERROR_SS486";
    case 102:
        return L"IDS_DIFFER_INVITE_ERROR_SS500";
    case 103:
        return L"IDS_DIFFER_INVITE_ERROR_SSXXX";
    case 104:
        return L"IDS_DIFFER_INVITE_ERROR_SSCTO";
    case 105:
        return {};
    case 106:
        return L"IDS_DIFFER_INVITE_ERROR_KG100";
    case 107:
        return L"IDS_DIFFER_INVITE_ERROR_VL100";
    case 108:
        return L"IDS_DIFFER_INVITE_ERROR_NOTVIDEO";
    case 109:
        return L"IDS_DIFFER_INVITE_ERROR_EXCEED_MAX";
    default:
        return L"IDS_DIFFER_INVITE_ERROR_UNKNOWN";
    }
}

// The size check comes first for all codes, then each case reads its own fields. Codes without a
// case leave the switch and are handled as refusals at the end, which is why each case has to
// return.
void IConfDlg::OnPeerMessage(uint32_t code, const BYTE *body, uint32_t length, uint32_t extra) {
    const PeerCode read = PeerCodeOf(code);
    if (!body || length < read.minimum) {
        AddLog(LOG_ERROR, L"[%s] %u bytes, below the %u its code reads: dropped", read.name, length,
               static_cast<unsigned>(read.minimum));
        return;
    }
    switch (code) {
    case wire::INFO_MSG_TEXT: {
        const uint32_t bytes = wire::LoadLE32(body);
        // The subtraction cannot wrap, because the table already demanded at least 8 bytes. In a
        // body of 20 bytes the text may take up to 12.
        if (bytes > length - kPeerHead) {
            AddLog(LOG_ERROR, L"[INFO_MSG_TEXT] a text of %u bytes in a body of %u: dropped", bytes, length);
            return;
        }
        // The count is in bytes and the text in 16-bit units, so an odd last byte is left out: 13
        // bytes give 6 units. Longer texts are cut to the messenger's limit.
        const size_t units = std::min<size_t>(bytes / 2, kMessengerTextUnits);
        DeliverToMessenger(5, wire::LoadLE16(body + 4), Wide(wire::LoadUtf16Field(body + kPeerHead, units)),
                           FALSE);
        return;
    }
    case wire::INFO_MSG_FILE: {
        const uint32_t size = wire::LoadLE32(body);
        const uint16_t sender = wire::LoadLE16(body + 4);
        const std::wstring offered = Wide(wire::LoadUtf16Field(body + kPeerHead, kNameUnits));
        // The name is chosen by the peer, so only its reduced form goes on to the window; the form
        // as received appears just in the log line of a refusal.
        const std::wstring name = BareFileName(offered);
        if (name.empty() || IsReservedDeviceName(name)) {
            AddLog(LOG_ERROR, L"[INFO_MSG_FILE] unusable file name \"%s\" from user %u: refused",
                   offered.c_str(), sender);
            return;
        }
        const S_ENTIRE_USER *user = FindLobbyUserByIndex(sender);
        // A sender missing from the lobby list is looked up with an empty id and the index alone.
        // The result may lie outside the array or name an empty entry, hence both tests before
        // use.
        const WORD slot = FindMessengerSlot(user ? Wide(user->Id()) : std::wstring(), sender);
        if (slot < messengers.size() && messengers[slot] && messengers[slot]->RefuseOfferWhileBusy(name))
            return;
        // The window fills the text itself, so that the file's name never holds a link.
        offeredFileName = name;
        DeliverToMessenger(7, sender, LoadText(L"IDS_MSG_FILESEND_REQ"), FALSE, TRUE, size);
        return;
    }
    case wire::INFO_MSG_FILE_ANSWER: {
        const uint16_t peer = wire::LoadLE16(body + 4);
        const S_ENTIRE_USER *user = FindLobbyUserByIndex(peer);
        const std::wstring id = user ? Wide(user->Id()) : std::wstring();
        const std::wstring name = user ? Wide(user->Name()) : std::wstring();
        // The lowest bit of the third byte is the answer: set means accepted, clear runs on into
        // the cancelling steps below.
        if (body[2] & 1u) {
            DeliverToMessenger(8, peer, L"", FALSE);
            return;
        }
        const WORD slot = FindMessengerSlot(id, peer);
        if (slot < messengers.size() && messengers[slot]) {
            messengers[slot]->cancel = true;
            messengers[slot]->WriteReceivedFileData(nullptr, 1);
        }
        DeliverToMessenger(9, peer, FillText(LoadText(L"IDS_MSG_FILETRANS_CANCEL_ORDER"), {name}), FALSE,
                           TRUE);
        return;
    }
    case wire::INFO_MSG_FILEDATA: {
        const uint32_t bytes = wire::LoadLE32(body);
        // Same bound as for a text: a body of 1032 bytes can carry at most 1024 bytes of file
        // data.
        if (bytes > length - kPeerHead) {
            AddLog(LOG_ERROR, L"[INFO_MSG_FILEDATA] %u data bytes in a body of %u: dropped", bytes, length);
            return;
        }
        const uint16_t sender = wire::LoadLE16(body + 4);
        const S_ENTIRE_USER *user = FindLobbyUserByIndex(sender);
        const WORD slot = FindMessengerSlot(user ? Wide(user->Id()) : std::wstring(), sender);
        // File data never opens a window here; a block from a peer without one is dropped without
        // a log line.
        if (slot < messengers.size() && messengers[slot])
            messengers[slot]->WriteReceivedFileData(body + kPeerHead, static_cast<int>(bytes));
        return;
    }
    case wire::INFO_MSG_INVITE: {
        const uint16_t room = wire::LoadLE16(body);
        const uint16_t inviter = wire::LoadLE16(body + 4);
        const S_CONFINFOEX *conf = room == kNone ? nullptr : FindConfInfo(room);
        if (!conf) {
            AddLog(LOG_ERROR, L"[INFO_MSG_INVITE] room %u is not in the conference list: ignored", room);
            return;
        }
        const std::wstring title = Wide(conf->Text(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits));
        // An inviter whose messenger window can be matched gets the question there; otherwise a
        // separate notice is created.
        if (SetMessengerPeerIndex(inviter)) {
            DeliverToMessenger(12, inviter, LoadText(L"IDS_MSG_INVITE_REQ"), FALSE, FALSE, 0, 0, title, room);
            return;
        }
        // One notice for each pair of inviter and room, so a repeated invitation does not stack up
        // windows.
        if (HasInviteNotice(inviter, room))
            return;
        auto notice = std::make_unique<CInviteNoticeDlg>(inviter, room, title, mainDlg);
        // On failure the notice is still owned by the unique_ptr and is freed on return, and no
        // entry reaches the list.
        if (!notice->Create(CInviteNoticeDlg::kTemplate, mainDlg)) {
            AddLog(LOG_ERROR, L"[INFO_MSG_INVITE] the invitation notice could not be created (%lu)",
                   ::GetLastError());
            return;
        }
        // Filled only after Create, since the window handle does not exist before. The entry holds
        // the handle and two indices, not the notice itself.
        S_INVITENOTICE_LIST entry;
        entry.window = notice->m_hWnd;
        entry.userIndex = inviter;
        entry.roomIndex = room;
        invitations.push_back(entry);
        notice.release(); // deletes itself when its window is gone
        return;
    }
    case wire::INFO_MSG_INVITE_ANSWER: {
        const uint16_t user = wire::LoadLE16(body + 4);
        const bool accepted = body[2] & 1u;
        const S_ENTIRE_USER *lobby = FindLobbyUserByIndex(user);
        const std::wstring id = lobby ? Wide(lobby->Id()) : std::wstring();
        const std::wstring text =
            FillText(LoadText(accepted ? L"IDS_MSG_INVITE_OK" : L"IDS_MSG_INVITE_CANCLE_RECV"),
                     {lobby ? Wide(lobby->Name()) : std::wstring()});
        // An answer does not open a messenger window: without one, the same text is shown as a
        // modeless message.
        const WORD slot = FindMessengerSlot(id, user);
        if (slot < messengers.size() && messengers[slot])
            DeliverToMessenger(accepted ? 13 : 14, user, text, FALSE);
        else
            ShowMessageModeless(1, text, 1, MainWindow(), 0, kNone);
        return;
    }
    default:
        break;
    }
    // 611 to 661: the peer is not there. The reason is this packet's own extra word.
    loginRefusal = extra;
    // The reason has been stored by now, even when it is neither of these two and nothing is
    // shown.
    if (extra != 1000 && extra != 1204) {
        AddLog(LOG_DEBUG, L"[NAK_MSG] %u with reason %u: nothing shown", code, extra);
        return;
    }
    const uint16_t peer = wire::LoadLE16(body);
    DeliverToMessenger(1, peer, LoadText(L"IDS_MSG_NONUSER"), FALSE);
    const S_ENTIRE_USER *user = FindLobbyUserByIndex(peer);
    // Looked up after the delivery above, so the slot reflects whatever that call did to the
    // windows.
    const WORD slot = FindMessengerSlot(user ? Wide(user->Id()) : std::wstring(), peer);
    CMessangeDlg *window = slot < messengers.size() ? messengers[slot] : nullptr;
    if (!window)
        return;
    // Refused file data ends a running transfer, so cancel is set before the window is told. A
    // refused offer has no transfer to stop and only gets its send control back.
    if (code == wire::NAK_MSG_FILEDATA) {
        window->EnableFileSend(TRUE);
        window->cancel = true;
        window->OnTransferCancelled();
    } else if (code == wire::NAK_MSG_FILE) {
        window->EnableFileSend(TRUE);
    }
}

void IConfDlg::OnPhoneMessage(uint32_t code, const BYTE *body, uint32_t length, uint32_t extra) {
    // Null when there is no room frame or no call pad; results are then handled without resetting
    // anything.
    CCallToHTerminal *pad = roomFrame ? roomFrame->callDlg : nullptr;
    switch (code) {
    case wire::INFO_PHONE_CALL:
        if (pad)
            pad->ResetCallState();
        return;
    case wire::NAK_PHONE_CALL: {
        if (pad)
            pad->ResetCallState();
        // Reason 105 yields an empty key: the pad is reset and the reason logged, but no message
        // appears.
        const std::wstring key = PhoneRefusalKey(extra);
        AddLog(LOG_INFO, L"[NAK_PHONE_CALL] reason %u", extra);
        if (!key.empty())
            ShowMessageModeless(1, LoadText(key), 1, MainWindow(), 0, kNone);
        return;
    }
    case wire::ACK_PRIVATE_LOADDATA: {
        // The head is two 16-bit values, the kind at 0 and the byte count at 2. This check also
        // keeps length - 4 below from wrapping.
        if (!body || length < 4) {
            AddLog(LOG_ERROR, L"[ACK_PRIVATE_LOADDATA] %u bytes, below the 4 of a head: dropped", length);
            return;
        }
        const uint16_t kind = wire::LoadLE16(body);
        const uint32_t bytes = wire::LoadLE16(body + 2);
        // Other kinds and an empty text leave the phone book already held unchanged.
        if (kind != 2 || bytes == 0)
            return;
        if (bytes > length - 4) {
            AddLog(LOG_ERROR, L"[ACK_PRIVATE_LOADDATA] a text of %u bytes in a body of %u: dropped", bytes,
                   length);
            return;
        }
        // The count comes from a 16-bit field, so the size is at most 65535 + 2 and fits an int.
        std::unique_ptr<BYTE[]> copy(new_BYTE(static_cast<int>(bytes) + 2));
        if (!copy)
            return;
        std::memcpy(copy.get(), body + 4, bytes);
        std::wstring text = Wide(wire::LoadUtf16Field(copy.get(), bytes / 2));
        // The parser gets the whole text; only the copy kept in phoneBookText is cut afterwards,
        // to one unit less than kPhoneBookUnits.
        ParsePhoneBook(text.c_str());
        if (text.size() > kPhoneBookUnits - 1)
            text.resize(kPhoneBookUnits - 1);
        phoneBookText = text;
        return;
    }
    case wire::NAK_PRIVATE_LOADDATA:
    case wire::NAK_PRIVATE_SAVEDATA: {
        // This reason is passed over for loading and saving alike, with neither log line nor
        // message.
        if (extra == 1406)
            return;
        const bool load = code == wire::NAK_PRIVATE_LOADDATA;
        const std::wstring text = classlib::Format(
            L"%s (%u)", LoadText(load ? L"IDS_MSG_PHONE_LOADFAIL" : L"IDS_MSG_PHONE_SAVEFAIL").c_str(),
            extra);
        AddLog(LOG_ERROR, L"[%s] %s", load ? L"NAK_PRIVATE_LOADDATA" : L"NAK_PRIVATE_SAVEDATA", text.c_str());
        ShowMessageModeless(1, text, 1, MainWindow(), 0, kNone);
        return;
    }
    default:
        return;
    }
}
