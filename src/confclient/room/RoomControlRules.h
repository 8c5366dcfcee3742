// The enabling rules of the room control window as one pure function: the user's role and
// rights, the room and the board's state in, the enable/show/check set of its buttons and menu
// items out. CRoomCtrlDlg::UpdateControlStates gathers the inputs and applies the result, so the
// rules can be checked as tables without a window. No Win32 here.
#pragma once

#include <cstdint>
#include <vector>

struct RoomControlInputs {
    bool playerMode = false;
    bool observer = false;
    bool ownChannelKnown = false;
    bool storeExists = false;
    bool controlRight = false;
    bool drawRight = false;
    bool presenter = false;
    bool mediaShareRight = false;
    bool drawPermission = false; // the user may save and print board pages
    int viewMode = 0;
    int roomType = 0;
    bool documentOrSeminarRoom = false;
    int boardMode = 0; // 1 web page, 6 slide show
    bool boardReady = true;
    bool agendaExists = false;
    int agendaPages = 0;
    int agendaSelected = -1;
    bool cameraPresent = false;
    bool cameraOn = false;
    bool ownChannelHasVideoPane = false;
    // The web-draw button ends left of the reference button (WebDrawReferenceButton).
    bool webDrawFits = true;
};

struct RoomControlStates {
    struct Item {
        uint32_t id;
        bool enabled;
    };
    // Item id -> enable (MF_ENABLED) or grey; later entries for the same id win.
    std::vector<Item> items;
    // Positions 0 to 5 of the Draw popup: -1 untouched, 0 grey, 1 enabled.
    int drawPositions = -1;
    struct Button {
        uint32_t id;
        int enable; // -1 untouched
        int show;   // -1 untouched
    };
    std::vector<Button> buttons;
    bool agendaFocus = false;
    bool repositionPalette = true;
    bool cameraEnabled = false;
    // Player mode also switches the share button off.
    bool disableShare = false;
    // SetCameraButton calls in order, outside player mode.
    struct CameraCall {
        bool on;
        bool error;
    };
    std::vector<CameraCall> cameraCalls;

    // The last state the set gives an id; -1 when the set leaves it alone.
    int ItemEnabled(uint32_t id) const;
    int ButtonEnabled(uint32_t id) const;
    int ButtonShown(uint32_t id) const;
};

RoomControlStates ComputeRoomControlStates(const RoomControlInputs &in);

// The button the web-draw button must end left of: layout 1364 unless the room has no layout
// choice (option word 0 bit 12), else presenter 1362 when the room has a presenter mode (option
// word 20 bits 6..7), else record 1149 when local recording is offered (option word 24 bit 23),
// else open 1365.
uint32_t WebDrawReferenceButton(uint32_t optionWord0, uint32_t optionWord20, uint32_t optionWord24);

// The open button 1365: enabled outside player mode for the media-share right in the media-share
// view and for the draw or control right in the others.
bool OpenButtonAllowed(const RoomControlInputs &in);
