#pragma once

#include "ScreenRecorder.h"
#include "classlib/Wnd.h"

// The MP4 recorder: the session starts it and deletes it, which stops the recording.
class CMP4File : public CScreenRecorder {
public:
    CMP4File(classlib::CWnd *owner, int) : owner(owner) {}
    classlib::CWnd *owner;
};
