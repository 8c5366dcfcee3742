// The size-dependent fitting of the room control bar: which right-hand buttons (layout,
// presenter, record, open) and which web controls (board web, web draw, address box, share) fit
// beside the view-mode buttons at a width, and where they go. A pure function of widths and room
// flags, so that every case can be checked without a window; CRoomCtrlDlg::OnSize applies it.
#pragma once

struct BarFitInput {
    int cx = 0;
    bool western = false;        // the English or German library: a taller title
    bool player = false;         // player mode
    bool noLayoutButton = false; // option word 0 bit 12
    bool presenterMode = false;  // option word 20 bits 6..7 not 0
    bool localRecord = false;    // option word 24 bit 23
    bool boardView = false;      // view mode board
    bool webBoard = false;       // the board shows a web page (display mode 1)
    bool drawOrControl = false;  // the user has the control or the draw right
    bool joinCompleted = false;  // the session's join-completed flag
    bool desktopShare = false;   // option word 32 bit 17
    int layoutWidth = 0, presenterWidth = 0, recordWidth = 0, openWidth = 0; // bitmap widths
    int videoTop = 0, boardTop = 0; // tops of the video and board buttons
    int confCallRight = 0;          // right edge of the conference-call button
    int boardWebRight = 0, webDrawRight = 0, shareRight = 0;
};

struct BarPlace {
    int x = 0, y = 0;
    bool shown = false;
    bool placed = false; // false: left where it is
};

struct BarFit {
    int lampX = 0, presentationX = 0, minimiseX = 0, restoreX = 0, closeX = 0;
    bool lampShown = true;
    int titleX = 0, titleY = 0, titleWidth = 0, titleHeight = 0;
    bool playerOnly = false; // only the layout button was placed
    BarPlace layout, presenter, record, open;
    bool boardWebShown = false, webDrawShown = false, shareShown = false, addressShown = false;
    bool webItemsGreyed = false; // Tool item 1369 greyed, board web and web draw disabled
    int addressX = 0, addressY = 0, addressWidth = 0;
};

BarFit FitControlBar(const BarFitInput &in);
