// The video windows and helpers as the session uses them, for code that reaches several of them.
#pragma once

#include "AVSettingDlg.h"
#include "CamControlDlg.h"
#include "Convert.h"
#include "DesktopVideoSender.h"
#include "MP4File.h"
#include "RVideoDlg.h"
#include "RoomVideoViewDlg.h"
#include "RoomVideoViewTopDlg.h"
#include "SVideoDlg.h"
#include "ScreenRecorder.h"
#include "SettingDlg.h"
