// The video windows and helpers as the session uses them, for code that reaches several of them.
#pragma once

#include "AVSettingDlg.h"
#include "CamControlDlg.h"
#include "record/Convert.h"
#include "DesktopVideoSender.h"
#include "record/MP4File.h"
#include "RVideoDlg.h"
#include "RoomVideoViewDlg.h"
#include "RoomVideoViewTopDlg.h"
#include "SVideoDlg.h"
#include "record/ScreenRecorder.h"
#include "SettingDlg.h"
