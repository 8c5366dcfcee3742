// Templates and control ids of the participant windows in the language resource library. Shared
// with the stand-in library's neighbours.rc2, so keep it to macros windres can read.
#pragma once

#define IDD_ROOM_TXTCHAT 132
#define IDD_ROOM_USERLIST 133
#define IDD_MESSENGER 383

// The participant list.
#define IDC_USERLIST_LIST 1050

// The room chat: the output and the input field.
#define IDC_CHAT_OUTPUT 1060
#define IDC_CHAT_INPUT 1061

// The one-to-one messenger: conversation, input, the send control, the file-send button and the
// transfer progress.
#define IDC_MSG_OUTPUT 1030
#define IDC_MSG_INPUT 1031
#define IDC_MSG_SEND 1040
#define IDC_MSG_FILESEND 1041
#define IDC_MSG_PROGRESS 1043
