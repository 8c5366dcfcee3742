// The web control's fixed identities, dispatch ids, window messages and channel codes: the
// page binds to the first two, the client to the last two.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "WebChannelCodes.h"

namespace webctl {

// {6D83B207-4873-4B17-A0A5-55A963541566}
inline constexpr GUID kLibId = {0x6D83B207, 0x4873, 0x4B17, {0xA0, 0xA5, 0x55, 0xA9, 0x63, 0x54, 0x15, 0x66}};
// {ABC5EF6B-A591-4104-B411-022C06B24319}
inline constexpr IID kDispatchIid = {
    0xABC5EF6B, 0xA591, 0x4104, {0xB4, 0x11, 0x02, 0x2C, 0x06, 0xB2, 0x43, 0x19}};
// {4561DD0B-535F-4D33-9143-62E9717B191A}
inline constexpr IID kEventsIid = {
    0x4561DD0B, 0x535F, 0x4D33, {0x91, 0x43, 0x62, 0xE9, 0x71, 0x7B, 0x19, 0x1A}};
// {631396C3-108B-46FE-9888-680694D242C6}
inline constexpr CLSID kControlClsid = {
    0x631396C3, 0x108B, 0x46FE, {0x98, 0x88, 0x68, 0x06, 0x94, 0xD2, 0x42, 0xC6}};
// {A34E5CF2-6C3A-40C4-996E-D97C0FD73BA8}
inline constexpr CLSID kPropPageClsid = {
    0xA34E5CF2, 0x6C3A, 0x40C4, {0x99, 0x6E, 0xD9, 0x7C, 0x0F, 0xD7, 0x3B, 0xA8}};

inline constexpr wchar_t kLibIdText[] = L"{6D83B207-4873-4B17-A0A5-55A963541566}";
inline constexpr wchar_t kControlClsidText[] = L"{631396C3-108B-46FE-9888-680694D242C6}";
inline constexpr wchar_t kPropPageClsidText[] = L"{A34E5CF2-6C3A-40C4-996E-D97C0FD73BA8}";
inline constexpr wchar_t kControlProgId[] = L"BLWEBMANAGER.BLWebManagerCtrl.1";
inline constexpr wchar_t kPropPageProgId[] = L"BLWEBMANAGER.BLWebManagerPropPage.1";

// OLEMISC_RECOMPOSEONRESIZE | CANTLINKINSIDE | INSIDEOUT | ACTIVATEWHENVISIBLE |
// SETCLIENTSITEFIRST: the site is known before the control is initialised or asked for safety.
inline constexpr DWORD kMiscStatus = 0x20191;

// Methods of _DBLWebManager.
namespace method {
enum : DISPID {
    SetCheckInstallProgram = 1,
    SetCheckInstallLanguage = 2,
    SetSkinFileInfo = 3,
    CheckInstall = 4,
    StartInstall = 5,
    SetRegsvr32 = 6,
    SetLogin = 7,
    SetLogout = 8,
    REQLoginCompleteState = 9,
    MakeShortCut = 10,
    REQConfDelete = 11,
    REQConfJoin = 12,
    REQConfList = 13,
    REQConfOpen = 14,
    REQConfInUserList = 15,
    REQOnlineUserList = 16,
    REQSendMessage = 17,
    SetAgendaFilePath = 18,
    ASKConferening = 19,
    REQConfInvite = 20,
    REQRsvConfDelete = 21,
    REQRemoteCtrl = 22,
    SetConferenceMirrorMode = 23,
    SetManagementURL = 24,
    GetUsePPTSlideShow = 25,
    SetConfSetting = 26,
    SetConfType = 27,
    SetInviteURLInfo = 28,
    SetEbook = 29,
    SendCall = 30,
    SetConfTypeComplete = 31,
    SetURLInfo = 32,
    SetConfSetting_Sting = 33,
    REQConfJoinThroughConfCode = 34,
    REQUserRoomIndex = 35,
    GetData = 36,
    ExecuteFile = 37,
    SetSkinFileInfo2 = 38,
    REQEbookTxtSet = 39,
    SetLogin2 = 40,
    InstallFile_ForbidDelete = 41,
    AboutBox = -552,
};
} // namespace method

// Events of _DBLWebManagerEvents.
namespace event {
enum : DISPID {
    FinishInstall = 1,
    Status = 2,
    OnResultConfClose = 3,
    OnResultConfJoin = 4,
    OnResultConfInfoUpdate = 5,
    OnResultOnlineUserInfo = 6,
    OnResultOfflineUserInfo = 7,
    OnResultLoginComplete = 8,
    OnResultConfInUserList = 9,
    OnOCXError = 10,
    OnResultLobbyAgendaComplete = 11,
    OnResultConfOpenInfo = 12,
    OnResultConferenceOut = 13,
    OnUseRemoteCtrl = 14,
    OnConferenceInFailed = 15,
    OnResultUsePPTSlideShow = 16,
    OnResultConfJoinConfCode = 17,
    OnResultUserRoomIndex = 18,
    OnResultQuery = 19,
};
} // namespace event

// Error codes of OnOCXError that the channel fires itself.
enum OcxError : short {
    OCXERR_CLIENT_NOT_FOUND = 110,
    OCXERR_EXECUTE_FAILED = 113,
    OCXERR_CLIENT_LEFT = 114,
    OCXERR_CLIENT_BUSY = 116,
    OCXERR_CLIENT_LOST = 118,
    OCXERR_CLIENT_CLOSED = 119,
    OCXERR_NOT_CONNECTED = 120,
    OCXERR_LOGIN_FAILED = 121,
    OCXERR_IN_CONFERENCE = 122,
    OCXERR_SETUP_CONNECT = 201,
    OCXERR_SETUP_URL = 202,
    OCXERR_SETUP_SIZE = 203,
    OCXERR_SETUP_DOWNLOAD = 204,
    OCXERR_SETUP_RUN = 205,
    OCXERR_VERSION_OLD = 206,
    OCXERR_PROGRAM_MISSING = 207,
    OCXERR_LANGUAGE_MISSING = 208,
    OCXERR_REGSVR_NOT_FOUND = 220,
    OCXERR_REGSVR_DENIED = 221,
    OCXERR_REGSVR_FAILED = 222,
    OCXERR_PATH_UNREADABLE = 223,
    OCXERR_SKIN_CONNECT = 241,
    OCXERR_SKIN_URL = 242,
    OCXERR_SKIN_SIZE = 243,
    OCXERR_SKIN_DOWNLOAD = 244,
    OCXERR_SKIN_UNZIP = 245,
};

// The installer thread: WM_INSTALL_START is a thread message from the control; the thread and
// its worker post WM_INSTALL_STATUS to the control's window, wParam one of InstallStatus.
inline constexpr UINT WM_INSTALL_START = WM_USER + 110;
inline constexpr UINT WM_INSTALL_STATUS = WM_USER + 115;
enum InstallStatus : WPARAM {
    INSTALL_DONE = 10,
    INSTALL_PROGRESS = 11,
    INSTALL_SETUP_FINISHED = 12,
    INSTALL_SKIN_FINISHED = 13,
    INSTALL_SETUP_ERROR = 14,
    INSTALL_SKIN_ERROR = 15,
    INSTALL_TOTAL = 30,
};

// Window messages between the control's window and the client's main window.
inline constexpr UINT WM_WEB_NOTIFY = WM_USER + 335; // client -> control notices
inline constexpr UINT WM_WEB_EVENT = WM_USER + 337;  // control -> client commands, client -> control results
inline constexpr UINT_PTR TIMER_ACK_LOGIN = 1300;
inline constexpr UINT kLoginRetryMs = 3000;

// The keys the control reads.
inline constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";
inline constexpr wchar_t kFamilyKey[] = L"Software\\BrenloSoft\\";
// Deployment setting under HKEY_LOCAL_MACHINE, out of reach of pages and user processes.
inline constexpr wchar_t kControlKey[] = L"Software\\BrenloSoft\\BLWebManager";
inline constexpr wchar_t kServiceHostValue[] = L"ServiceHost";
// Beside it: the signer a downloaded setup must carry, the setup digests accepted instead
// (SHA-256 in hex, separated by ';', ',' or blanks), and the FTP account of the download server
// (the password a CryptProtectData blob, REG_BINARY). Nothing is built in.
inline constexpr wchar_t kSetupPublisherValue[] = L"SetupPublisher";
inline constexpr wchar_t kSetupSha256Value[] = L"SetupSha256";
inline constexpr wchar_t kFtpUserValue[] = L"FtpUser";
inline constexpr wchar_t kFtpPasswordValue[] = L"FtpPassword";

} // namespace webctl
