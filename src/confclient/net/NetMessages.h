// Window messages and records by which the server connection reports to the main window:
// socket events, received lobby and conference messages, board data, record events, the
// network-state notice for the room control window, and the after-send notices.
#pragma once

#include "shell/WindowMessages.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// The message numbers the connection uses are the client's own (shell/WindowMessages.h):
//   WM_SOCKET_EVENT   wParam SOCKEVT_*; lParam 0, or for SOCKEVT_CLOSED the closed-by-server
//                     flag. Posted.
//   WM_LOBBY_MESSAGE, WM_CONF_MESSAGE   wParam command code; lParam S_SERVERMSG* (0 for 223).
//                     Sent; valid while the send runs.
//   WM_BOARD_DATA     wParam 3000 or 3100; lParam S_BOARDDATA*. Sent; valid while the send runs.
//   WM_NETWORK_STATE  to the room control window: wParam 1 good again, 2 congested; lParam 0.
// Posted when a packet with an after-send notice (524, 640, 3000, 3100) has been written to the
// socket. wParam: code; lParam: PacketSentNotice*, owned by the receiver (TakeSentNotice).
// The send thread only posts; the user-interface thread tells the windows and the board.
constexpr UINT WM_PACKET_SENT = WM_USER + 341;

constexpr WPARAM SOCKEVT_CONNECTED = 1365;
constexpr WPARAM SOCKEVT_CONNECT_FAILED = 1366;
constexpr WPARAM SOCKEVT_CLOSED = 1367;

// The lParam of WM_LOBBY_MESSAGE and WM_CONF_MESSAGE. pData points to the deciphered payload,
// nLength bytes long; handlers read within nLength and copy what they keep.
struct S_SERVERMSG {
    uint32_t nExtra;
    BYTE *pData;
    uint32_t nLength;
};

// The lParam of WM_BOARD_DATA: the unmasked board payload.
struct S_BOARDDATA {
    uint32_t length;
    BYTE *data;
};

// A received media or voice packet: the unmasked payload, its size, and the header's extra
// word, which for media carries the sending channel.
struct MediaPacketView {
    uint32_t length;
    BYTE *data;
    uint32_t source;
};

// The 32-bit program's record layouts: the extra word and the pointer of S_SERVERMSG, then the
// plain length that lets every handler keep its reads within the bytes received.
static_assert(sizeof(void *) != 4 || sizeof(S_SERVERMSG) == 12,
              "S_SERVERMSG is 12 bytes in the 32-bit client");
static_assert(sizeof(void *) != 4 || sizeof(MediaPacketView) == 12,
              "MediaPacketView is 12 bytes in the 32-bit client");

// What the user-interface thread needs to finish an after-send notice.
struct PacketSentNotice {
    uint16_t code;
    uint16_t extra;         // 640: the peer's user index
    uint32_t dataBytes;     // 524 and 640: the file bytes the chunk carried
    std::vector<BYTE> body; // 3000 and 3100: the unmasked board packet, for the board's OnDataSent
};

// Takes ownership of the notice a WM_PACKET_SENT carries.
inline PacketSentNotice *TakeSentNotice(LPARAM lParam) {
    return reinterpret_cast<PacketSentNotice *>(lParam);
}
