// Copy-data codes (COPYDATASTRUCT::dwData) the client's main window receives, and (from the
// web control's channel header) the codes of the page's commands and of the records and notices
// the client sends to the web page's control windows.
#pragma once

#include "webcontrol/WebChannelCodes.h"

// A second start of the program to the running instance.
enum : unsigned long {
    CD_OPENFILE = 4040, // a recording to play, or a player word
    CD_COMMANDLINE = 4041,
    CD_AVSETTING = 4042,
};

// Other senders to the main window.
enum : unsigned long {
    CD_TEXT_414 = 414,
    CD_BOARDPRINT = 4124,
    CD_PRINTJOB = 4134,
    CD_INT_7025 = 7025,
};

// The printer's job record is this long; a shorter one is no job.
constexpr unsigned long kPrintJobRecordBytes = 1012;
