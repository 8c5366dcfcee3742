// The session timers: window timers of the main window that run through IConfDlg::TimerProc.
#pragma once

#include "shell/WindowMessages.h"

#include <windows.h>

constexpr UINT_PTR TIMER_SERVER_TIMEOUT = 1238;
constexpr UINT_PTR TIMER_ALIVE = 1240;
constexpr UINT_PTR TIMER_RELOGIN = 1243;
constexpr UINT_PTR TIMER_TRAY_SEARCH = 1247;
constexpr UINT_PTR TIMER_CAM_REPEAT = 1254;
constexpr UINT_PTR TIMER_ALIVE_TIMEOUT = 1255;
constexpr UINT_PTR TIMER_CURSOR_HIDE = 1258;

// Reasons carried by WM_CLIENT_DISCONNECT's lParam.
constexpr LPARAM kReasonDesktopDepth = 1009;
constexpr LPARAM kReasonNotConnected = 4044;
constexpr LPARAM kReasonConnectionClosed = 4045;
constexpr LPARAM kReasonSessionEnded = 4046;
constexpr LPARAM kReasonPingTimeout = 4047;
constexpr LPARAM kReasonReconnect = 4048;
