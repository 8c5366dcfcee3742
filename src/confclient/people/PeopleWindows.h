// The participant windows as the session uses them, for code that reaches several of them.
#pragma once

#include "CallToHTerminal.h"
#include "MessangeDlg.h"
#include "RoomTxtChatDlg.h"
#include "RoomUserListDlg.h"
