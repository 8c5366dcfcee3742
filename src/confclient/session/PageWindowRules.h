// Who may register as a page window: a live window of another process (IConfDlg::
// IsPageWindowCandidate). Test programs that play the page with a window of their own process,
// around a session object in that process, let such windows register; the program never does.
#pragma once

void AllowOwnProcessPageWindows(bool allow);
