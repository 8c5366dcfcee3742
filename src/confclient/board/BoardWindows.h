// The whiteboard's tool windows as the session uses them, for code that reaches several of them.
#pragma once

#include "HitTestResizeBorder.h"
#include "EBookDlg.h"
#include "FileUploadStateDlg.h"
#include "FloatingBoardToolDlg.h"
#include "RoomAgendaListDlg.h"
#include "ShareDrawToolDlg.h"
#include "TreeCtrlFolder.h"
#include "VirtualPrinterDlg.h"
#include "WhiteBoardDlg.h"
