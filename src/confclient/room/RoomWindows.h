// The room's secondary windows in one include for the code that uses several of them: the side
// column, the media-share tool bar and view, the desktop-share notice bar, the room properties,
// the question pane and the second-video view.
#pragma once

#include "room/ManageToolDlg.h"
#include "room/MediaShareToolDlg.h"
#include "room/NoticeDlg.h"
#include "room/PropertyDlg.h"
#include "room/QuestionDlg.h"
#include "room/RoomMediaShareViewDlg.h"
#include "room/RoomSecondVideoDlg.h"
