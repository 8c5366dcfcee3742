// Which participant menu opens on a right click in the participant list, which of its items
// exist under the room's options, and which are enabled and checked for the local user and
// the clicked participant. A pure function of plain values so that every case can be tabled
// without windows; the list window reads the values from the session and applies the result.
#pragma once

#include <cstdint>
#include <vector>

namespace usermenu {

// Command ids of the participant menus.
enum Item : uint32_t {
    kGiveChief = 32772,
    kBanish = 32773,
    kTalk = 32774,
    kDraw = 32775,
    kSendMessage = 32789,
    kShareRemoteControl = 32902,
    kDesktopShare = 32903,
    kRemoteAudio = 32907,
    kShare = 32912,
    kCameraControl = 32915,
    kMediaShare = 32988,
    kGivePresenter = 33002,
};

struct Local {
    uint16_t channel = 0xFFFF;
    bool controlRight = false;
    bool roomOwner = false;
    bool role3 = false;
    bool mayShare = false;     // bit 8 of the local user level
    bool localSharing = false; // the local user shares the desktop
    bool shareRunning = false; // anybody's desktop share is under way
    uint16_t cameraType = 0;
};

struct Target {
    uint16_t channel = 0xFFFF;
    uint16_t terminalType = 0;
    bool chief = false;
    bool controlRight = false;
    bool role3 = false;
    bool presenter = false;
    bool talk = false, draw = false, desktopShare = false, share = false, mediaShare = false;
    uint16_t cameraType = 0;
};

struct Options {
    uint32_t presenterOption = 0; // 0: no presenter role in this room
    uint32_t messageOption = 0;   // 0 none, 1 all, 2 role 3 may not send, 3 not role 3 to role 3
    bool shareRights = false;
    uint32_t mediaShareMode = 0; // 3 media, 2 audio only
    bool videoLock = false;
    bool remoteControl = false;
};

struct ItemState {
    uint32_t id = 0;
    bool enabled = false;
    bool checked = false;
};

struct MenuStates {
    int menu = 0;                 // 1 with the control right, 2 room owner, 3 everybody else
    std::vector<ItemState> items; // the items the menu holds, in menu order
    const ItemState *Find(uint32_t id) const;
};

// The item ids a menu holds under the options (separators left out), in menu order.
std::vector<uint32_t> PresentItems(int menu, const Options &options, bool localRole3);
// The menu that opens and the state of each of its items.
MenuStates Evaluate(const Local &local, const Target &target, const Options &options);

} // namespace usermenu
