/*
 * Decides what a right click on a participant offers. Evaluate picks one of three menus from the
 * local user's rights, fills one map with the enabled flags and another with the check marks, then
 * walks the ids from PresentItems and looks each up in both maps. Presence depends on the room's
 * options and is settled apart from enabling, so a rule may set a flag for an item the menu does
 * not hold, and that flag is dropped. Nothing is kept between calls.
 */
#include "UserMenuRules.h"

#include <map>

namespace usermenu {

// The result points into items, so it is valid only until that vector changes or its MenuStates
// goes. Null means the menu does not hold the item, which differs from holding it disabled.
const ItemState *MenuStates::Find(uint32_t id) const {
    for (const ItemState &item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

// The push order is the menu order. Menu 1 has a list of its own; menus 2 and 3 share the shorter
// one. With messageOption 1, no video lock, no remote control and localRole3 false, menu 2 gives
// 32789, 32903, 32915, 32772, and menu 3 the same without 32772.
std::vector<uint32_t> PresentItems(int menu, const Options &o, bool localRole3) {
    std::vector<uint32_t> ids;
    if (menu == 1) {
        ids.push_back(kGiveChief);
        if (o.presenterOption != 0)
            ids.push_back(kGivePresenter);
        ids.push_back(kTalk);
        ids.push_back(kDraw);
        if (o.shareRights) {
            ids.push_back(kDesktopShare);
            ids.push_back(kShare);
            if (o.mediaShareMode == 2 || o.mediaShareMode == 3)
                ids.push_back(kMediaShare);
        }
        if (o.messageOption != 0)
            ids.push_back(kSendMessage);
        ids.push_back(kRemoteAudio);
        if (!o.videoLock)
            ids.push_back(kCameraControl);
        if (o.remoteControl)
            ids.push_back(kShareRemoteControl);
        ids.push_back(kBanish);
        return ids;
    }
    if (o.messageOption != 0)
        ids.push_back(kSendMessage);
    if (o.remoteControl)
        ids.push_back(kShareRemoteControl);
    ids.push_back(kDesktopShare);
    if (!o.videoLock)
        ids.push_back(kCameraControl);
    if (menu == 2 && !localRole3)
        ids.push_back(kGiveChief);
    return ids;
}

MenuStates Evaluate(const Local &local, const Target &target, const Options &o) {
    MenuStates result;
    // The control right wins over ownership: a room owner who also holds it gets menu 1, not 2.
    result.menu = local.controlRight ? 1 : (local.roomOwner ? 2 : 3);
    const bool client = target.terminalType == 0;
    const bool rightsTarget = target.terminalType == 0 || target.terminalType == 7;
    // Channels alone decide whether the user clicked themselves, so both must be filled in: two
    // left at the default 0xFFFF compare equal.
    const bool self = target.channel == local.channel;
    std::map<uint32_t, bool> on;

    if (result.menu == 1) {
        on[kSendMessage] = client && !self;
        on[kGiveChief] = client && !target.controlRight && !target.role3;
        on[kGivePresenter] = client && !target.controlRight;
        on[kTalk] = on[kDraw] = rightsTarget;
        on[kDesktopShare] = on[kShare] = on[kMediaShare] = on[kRemoteAudio] = client;
        on[kShareRemoteControl] = client && local.mayShare;
        on[kBanish] = true;
        // The values above are a first setting; the branches below overwrite them, so their order
        // matters. This branch is for somebody else without the control right, the other for the
        // user themselves or another holder of the right.
        if (!self && !target.controlRight) {
            on[kCameraControl] = target.cameraType == 3;
            on[kDesktopShare] = client && local.localSharing;
            if (local.mayShare)
                on[kShareRemoteControl] = client && !local.shareRunning;
        } else {
            // False here means the user clicked themselves, which turns off every item that is
            // combined with it below.
            const bool otherHolder = !self && target.controlRight;
            if (target.chief || !client)
                on[kGiveChief] = false;
            on[kGivePresenter] = on[kTalk] = on[kDraw] = on[kShare] = on[kMediaShare] = false;
            on[kDesktopShare] = otherHolder && client && local.localSharing;
            on[kRemoteAudio] = otherHolder && client;
            on[kCameraControl] = local.cameraType == 3;
            on[kShareRemoteControl] = otherHolder && client && local.mayShare && !local.shareRunning;
            on[kBanish] = otherHolder && rightsTarget;
        }
    } else {
        // Option 2 stops a role 3 sender whoever the target is. Option 3 stops them only towards
        // another role 3: local role3 with a target without it still leaves the item enabled.
        const bool blockedByRole =
            (o.messageOption == 2 && local.role3) || (o.messageOption == 3 && local.role3 && target.role3);
        on[kSendMessage] = client && !self && !blockedByRole;
        on[kShareRemoteControl] = client && local.mayShare;
        on[kDesktopShare] = client && local.localSharing;
        if (result.menu == 2) {
            on[kCameraControl] = false;
            on[kGiveChief] = client;
            if (target.controlRight) {
                if (local.mayShare)
                    on[kShareRemoteControl] = client && !local.shareRunning;
                on[kGiveChief] = false;
            } else if (self) {
                // Sharing with oneself is ruled out, whatever the general settings above gave.
                on[kShareRemoteControl] = on[kDesktopShare] = false;
                on[kCameraControl] = local.cameraType == 3;
            } else if (local.mayShare) {
                on[kShareRemoteControl] = !local.shareRunning;
            }
        } else {
            on[kCameraControl] = client;
            if (!self) {
                if (local.mayShare)
                    on[kShareRemoteControl] = client && !local.shareRunning;
                on[kCameraControl] = false;
            } else {
                on[kShareRemoteControl] = on[kDesktopShare] = false;
                on[kCameraControl] = local.cameraType == 3;
            }
        }
    }

    // Check marks show the target's current rights and do not depend on enabling, so a disabled
    // item can still be checked.
    std::map<uint32_t, bool> checked;
    checked[kGivePresenter] = target.presenter;
    checked[kTalk] = target.talk && rightsTarget;
    checked[kDraw] = target.draw && rightsTarget;
    checked[kShare] = target.share && client;
    checked[kMediaShare] = target.mediaShare && client;
    checked[kDesktopShare] = target.desktopShare && client;

    // An id without an entry is created as false by the map's operator[], so an item no rule
    // mentions comes out disabled or unchecked.
    for (uint32_t id : PresentItems(result.menu, o, local.role3))
        result.items.push_back(ItemState{id, on[id], checked[id]});
    return result;
}

} // namespace usermenu
