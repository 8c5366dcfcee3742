// The codes of the channel between the web control and the client's main window, one header
// for both sides: the page's commands to the client (copy-data dwData, or WM_WEB_EVENT wParam),
// and the client's notices (WM_WEB_NOTIFY and WM_WEB_EVENT wParam) and records (copy-data
// dwData) to the control. Plain values, no windows.h.
#pragma once

// Page to client, by copy-data or by WM_WEB_EVENT.
enum : unsigned {
    ToClient_Login = 1,
    ToClient_ConfOpen = 400,
    ToClient_ConfJoin = 401,
    ToClient_ConfDelete = 402,
    ToClient_ConfUserList = 403,
    ToClient_ConfList = 404,
    ToClient_ConfJoinByCode = 405,
    ToClient_ReservedConfDelete = 406,
    ToClient_OnlineUserList = 407,
    ToClient_SendMessage = 408,
    ToClient_AgendaFilePath = 409,
    ToClient_ConfInvite = 410,
    ToClient_MakeShortcut = 411,
    ToClient_RemoteControl = 412,
    ToClient_MirrorMode = 413,
    ToClient_QueryPptSlideShow = 415,
    ToClient_ConfSetting = 417,
    ToClient_ConfType = 418,
    ToClient_SkinPath = 419,
    ToClient_Ebook = 420,
    ToClient_SendCall = 421,
    ToClient_ConfTypeComplete = 422,
    ToClient_UserRoomIndex = 423,
    ToClient_Register = 424,
    ToClient_EbookText = 425,
    ToClient_Unregister = 1006,
    ToClient_UrlInfo = 1010,
};

// Client to page: WM_WEB_NOTIFY notices.
enum : unsigned {
    ToWeb_ClientLeft = 3,
    ToWeb_Busy = 4,
    ToWeb_InConference = 300,
    ToWeb_LobbyAgendaComplete = 301,
    ToWeb_PptSlideShow = 416,
    ToWeb_ClientWindow = 1000,
    ToWeb_ForgetWindow = 1003,
    ToWeb_Error = 1004,
    ToWeb_Status = 1005,
    ToWeb_ClientClosed = 1008,
    ToWeb_LoggedIn = 1365,
    ToWeb_LoginFailed = 1366,
};

// Client to page: WM_WEB_EVENT notices.
enum : unsigned {
    ToWeb_SkinRequest = 201,
    ToWeb_SkinRequestRefused = 202,
    DAT_LOBY_USERLIST_END = 232,
    ToWeb_LoginComplete = 242,
    ToWeb_ConfLeft = 262,
    ToWeb_UserRoomIndex = 271,
    ToWeb_ConfOpenFailed = 302,
    ToWeb_ConfJoinResult = 321,
    ToWeb_ConfInFailed = 322,
    ToWeb_ConfJoinByCodeResult = 326,
    ToWeb_ConferenceOut = 330,
};

// Client to page: WM_COPYDATA records (ToWeb_ServerRecord), dwData = the code.
enum : unsigned {
    ToWeb_SystemOptions = 5,
    ToWeb_UserIn = 100,
    ToWeb_UserOut = 101,
    ToWeb_ConfClosed = 110,
    ToWeb_ConfChanged = 120,
    ToWeb_LobbyUser = 231,
    ToWeb_LobbyConf = 241,
    ToWeb_ConfParticipant = 251,
    ToWeb_ConfOpened = 303,
    ToWeb_ConfDeleted = 341,
    ToWeb_ConfRenamed = 371,
    ToWeb_ConfRoomType = 382,
    ToWeb_QueryResult = 1011,
};
