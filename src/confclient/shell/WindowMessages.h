// Private window messages of the client: those its main window receives from the connection,
// the web page, the room windows and its own timers, and those it sends to the room windows.
#pragma once

#include <windows.h>

// Posted by the connection: connected, connect failed, connection lost (wParam = event).
constexpr UINT WM_SOCKET_EVENT = WM_USER + 334;
// Notices to the web page's control windows (wParam = code, lParam = value); posted.
constexpr UINT WM_WEB_NOTIFY = WM_USER + 335;
// Lobby and conference messages and board data from the connection's dispatch thread; sent.
constexpr UINT WM_LOBBY_MESSAGE = WM_USER + 336;
// Commands from the page to the client and notices from the client to the page.
constexpr UINT WM_WEB_EVENT = WM_USER + 337;
constexpr UINT WM_CONF_MESSAGE = WM_USER + 338;
constexpr UINT WM_BOARD_DATA = WM_USER + 339;
// Results of the conference record file and of playback (wParam = result code).
constexpr UINT WM_RECORD_EVENT = WM_USER + 340;
// The play time of a record playback tick (wParam milliseconds), posted from the timer thread
// to the main dialog for the player window.
constexpr UINT WM_PLAY_TIME = WM_USER + 3040;

// Messages of the client's own windows to the main window.
constexpr UINT WM_CLIENT_EXIT = WM_USER + 3001;
constexpr UINT WM_CLIENT_DISCONNECT = WM_USER + 3002;
constexpr UINT WM_QUIT_ROOM = WM_USER + 3003;
constexpr UINT WM_COPY_LOBBY_AGENDA = WM_USER + 3006;
constexpr UINT WM_ACCEPT_PRINT_VIEW = WM_USER + 3007;
// The printer-pipe thread has left a job record in the session (no parameters: the record is
// taken from there, never from the message).
constexpr UINT WM_PRINT_JOB_READY = WM_USER + 3041;
constexpr UINT WM_UPLOAD_STATE = WM_USER + 3024;
constexpr UINT WM_UPLOAD_STATE_CLOSE = WM_USER + 3025;
constexpr UINT WM_CLOSE_DRAW_TOOL = WM_USER + 3032;
constexpr UINT WM_OPEN_DRAW_TOOL = WM_USER + 3033;

// Messages of the room windows.
constexpr UINT WM_ROOM_CALLDLG = 0xFD3;
constexpr UINT WM_ROOM_SHOWINVITE = 0xFD4;
constexpr UINT WM_NETWORK_STATE = 0xFD5;
constexpr UINT WM_MEDIASHARE_CMD = 0xFD6;
constexpr UINT WM_ROOM_SHOWCONFCALL = WM_USER + 3035;
// A page chosen, to the agenda list (from its tree, the room keys and the bar's page commands):
// wParam the page index, lParam the sender, or 1 when a deletion moved the selection.
constexpr UINT WM_FOLDERTREE_SELECT = 0x7EE;
// The agenda tree asks its owner to delete the selected items: lParam the tree.
constexpr UINT WM_FOLDERTREE_DELETE = 0x7F4;
// Requests to the room frame: the conference-information page, board transfer progress (wParam
// bytes) and the end of the transfer-state bar.
constexpr UINT WM_ROOM_SHOWCONFINFO = 0xFCF;
constexpr UINT WM_ROOM_BOARDPROGRESS = 0xFD0;
constexpr UINT WM_ROOM_CLOSEUPLOADSTATE = 0xFD1;
// The floating board palette's chosen colour (wParam COLORREF), to the room control window.
constexpr UINT WM_SET_PEN_COLOUR = 0x7EC;
// The end of a window capture (lParam 1 when the image is on the clipboard).
constexpr UINT WM_CAPTURE_DONE = WM_USER + 5;
// A bitmap slider's thumb moves / is released (wParam the control id, lParam the position).
constexpr UINT WM_BITMAPSLIDER_MOVING = 0x28D1;
constexpr UINT WM_BITMAPSLIDER_MOVED = 0x28D2;
// To the board transfer strip: wParam = the bytes of the last block.
constexpr UINT WM_TRANSFER_PROGRESS = 0x7F0;

// Timers of the main dialog that arrive as WM_TIMER.
constexpr UINT_PTR TIMER_DEFERRED_INIT = 1244;
constexpr UINT_PTR TIMER_WAIT_RECORD = 1260;
// Session timer of the watch over the page's windows.
constexpr UINT_PTR TIMER_WEB_CLOSED = 1239;
// Session timer that watches the page that logged in again.
constexpr UINT_PTR TIMER_WEB_WATCH = 1248;

// The registered message by which the control-panel server hands commands to the main window.
constexpr wchar_t kControlAgentMessage[] = L"Velmora_Control_Agent";
