// What the control-panel server reads of the session and asks of it. The session's side
// (session/PanelSessionHost.cpp) does every read and change on the user-interface thread;
// tests give the server a host of their own.
#pragma once

#include "net/wire/PanelFrames.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The session's values that the panel's checks and queries read, taken at one moment.
struct PanelSessionView {
    bool loggedIn = false;     // logged in to the conference server
    bool inRoom = false;       // a room is entered
    bool shareRight = false;   // the document-share right on the own channel
    bool controlRight = false; // the control right of the local user
    bool hasCamera = false;    // the own camera type is not 0
    bool roomCtrl = false;     // the room control window exists
    uint32_t audioDeviceState = 0;
    bool invitePage = false;   // the invitation page's address is known
    bool phoneAllowed = false; // calls to phones and terminals allowed
    std::wstring localId, localPassword;
    uint16_t roomIndex = 0xFFFF; // when inRoom
    uint16_t roomType = 0;
    bool sharing = false;    // the desktop-share window shows the own desktop
    bool whiteBoard = false; // the panel's white board window is open
    bool phoneOpen = false;  // the room frame's call dialog is open
    bool inviteOpen = false; // the room frame's invitation page is open
    bool cameraOn = false;   // the own video is not stopped
    uint16_t crossbarPin = 0;
    bool talking = false;
    uint8_t micVolume = 0;
    bool speakerOn = false;
    uint8_t speakerVolume = 0;
};

class IPanelHost {
public:
    virtual ~IPanelHost() = default;
    virtual PanelSessionView ReadSession() = 0;
    virtual bool LobbyUserExists(uint16_t userIndex) = 0;
    virtual std::vector<wire::PanelListEntry> Conferences() = 0;
    // Lobby users but the local one whose id begins with the filter, ignoring case.
    virtual std::vector<wire::PanelListEntry> LobbyUsers(const std::wstring &idFilter) = 0;
    // Posts a panel request ("Velmora_Control_Agent") to the main window.
    virtual void PostRequest(WPARAM request, LPARAM value) = 0;
    virtual void SetPendingConfCode(const std::wstring &code) = 0;
    // The session's crossbar input pin, also stored as "CrossBarInputPin".
    virtual void SetCrossbarPin(uint8_t pin) = 0;
    // Invites a lobby user into a room, when the connection exists.
    virtual void Invite(uint16_t roomIndex, uint16_t userIndex) = 0;
    // Posts a message to the room frame when it exists and is a window.
    virtual void PostToRoomFrame(UINT message, WPARAM wParam) = 0;
    // Shuts the machine down; the seam tests replace.
    virtual BOOL PowerOff() = 0;
};
