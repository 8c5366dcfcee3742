// The participant menus' rules as tables: which menu opens, which items it holds under the
// room's options, and the enabled and checked state of each for the local user and the target.
#include "people/UserMenuRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace usermenu;

// One table row: the item to look up in the evaluated menu and the two flags it must have. Items
// left out of a table are not checked, so a case lists just those it is about.
struct Expect {
    uint32_t id;
    bool enabled;
    bool checked;
};

// The assert on a missing item leaves this helper alone: the table's later rows are skipped, while
// the calling test goes on with its next case. The trace adds the item's id to a failure, as the
// rows carry no other name.
void ExpectStates(const MenuStates &states, const std::vector<Expect> &want) {
    for (const Expect &e : want) {
        SCOPED_TRACE(e.id);
        const ItemState *item = states.Find(e.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->enabled, e.enabled);
        EXPECT_EQ(item->checked, e.checked);
    }
}

// Options under which the presence table finds all twelve items of menu 1. Cases start from this
// and change single fields, so a lost item can be put down to the field changed.
Options AllOptions() {
    Options o;
    o.presenterOption = 1;
    o.messageOption = 1;
    o.shareRights = true;
    o.mediaShareMode = 3;
    o.remoteControl = true;
    return o;
}

// A local user who gets menu 1. Channel 0 alone does not bring it: the third test uses the same
// channel without the two rights and gets menu 2 or 3.
Local Chief() {
    Local l;
    l.channel = 0;
    l.controlRight = true;
    l.mayShare = true;
    return l;
}

// Channel 5 keeps the target apart from Chief() on channel 0. The five permissions all start
// granted, so an unchecked kTalk or kShare in a table comes from the rules and not from the
// target's own flags.
Target Other(uint16_t terminal) {
    Target t;
    t.channel = 5;
    t.terminalType = terminal;
    t.talk = t.draw = t.share = t.mediaShare = t.desktopShare = true;
    return t;
}

TEST(UserMenuRules, ChiefOnPhoneTerminalAndOwnRows) {
    struct Case {
        const char *name;
        Target target;
        std::vector<Expect> want;
    };
    // Moved to Chief()'s channel, the target becomes the local user's own row. The nine items
    // listed for it are disabled, yet kTalk, kDraw, kShare and kMediaShare keep their check marks,
    // so being disabled must not clear a mark.
    Target own = Other(0);
    own.channel = 0;
    own.chief = own.controlRight = true;
    // The terminal type overrides granted permissions. Type 2 loses the check marks too and leaves
    // only kBanish enabled of the items listed; type 7 keeps kTalk and kDraw live but has its
    // three share items disabled and unchecked.
    const Case cases[] = {
        {"phone participant",
         Other(2),
         {{kTalk, false, false},
          {kDraw, false, false},
          {kDesktopShare, false, false},
          {kShare, false, false},
          {kMediaShare, false, false},
          {kRemoteAudio, false, false},
          {kSendMessage, false, false},
          {kBanish, true, false}}},
        {"terminal of type 7",
         Other(7),
         {{kTalk, true, true},
          {kDraw, true, true},
          {kDesktopShare, false, false},
          {kShare, false, false},
          {kMediaShare, false, false},
          {kBanish, true, false}}},
        {"own row as chief",
         own,
         {{kGiveChief, false, false},
          {kGivePresenter, false, false},
          {kTalk, false, true},
          {kDraw, false, true},
          {kShare, false, true},
          {kMediaShare, false, true},
          {kRemoteAudio, false, false},
          {kBanish, false, false},
          {kSendMessage, false, false}}},
        {"client without the right",
         Other(0),
         {{kGiveChief, true, false},
          {kGivePresenter, true, false},
          {kTalk, true, true},
          {kSendMessage, true, false},
          {kCameraControl, false, false},
          {kShareRemoteControl, true, false},
          {kBanish, true, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MenuStates states = Evaluate(Chief(), c.target, AllOptions());
        // The menu follows the local user here: phone, client or own row, the target does not
        // change it.
        EXPECT_EQ(states.menu, 1);
        ExpectStates(states, c.want);
    }
}

TEST(UserMenuRules, SharingAndCameraStatesFollowTheRunningShare) {
    struct Case {
        const char *name;
        // The third case has the first flag without the second, which tells them apart:
        // kDesktopShare is enabled with localSharing, kShareRemoteControl is disabled with
        // shareRunning.
        bool localSharing, shareRunning;
        // Camera type 3 on the target enables kCameraControl in the second case. On the local side
        // it does so in the third case, where the target holds the control right, but not in the
        // first, where it does not.
        uint16_t targetCamera, localCamera;
        bool targetHolds;
        std::vector<Expect> want;
    } cases[] = {
        {"nobody shares",
         false,
         false,
         0,
         3,
         false,
         {{kDesktopShare, false, true}, {kShareRemoteControl, true, false}, {kCameraControl, false, false}}},
        {"the chief shares",
         true,
         true,
         3,
         0,
         false,
         {{kDesktopShare, true, true}, {kShareRemoteControl, false, false}, {kCameraControl, true, false}}},
        {"another right holder, local camera 3",
         true,
         false,
         0,
         3,
         true,
         {{kDesktopShare, true, true},
          {kRemoteAudio, true, false},
          {kShareRemoteControl, true, false},
          {kCameraControl, true, false},
          {kGiveChief, false, false},
          {kBanish, true, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Local local = Chief();
        local.localSharing = c.localSharing;
        local.shareRunning = c.shareRunning;
        local.cameraType = c.localCamera;
        Target target = Other(0);
        target.cameraType = c.targetCamera;
        target.controlRight = c.targetHolds;
        ExpectStates(Evaluate(local, target, AllOptions()), c.want);
    }
}

TEST(UserMenuRules, MenusTwoAndThreeAndTheMessageOption) {
    struct Case {
        const char *name;
        bool owner, localRole3, targetRole3;
        // Option 1 lets the message through, 2 stops a sender of role 3, and 3 stops it between
        // two of role 3 while role 3 to another role still passes.
        uint32_t messageOption;
        int menu;
        bool message;
    } cases[] = {
        {"owner, option 1", true, false, false, 1, 2, true},
        {"option 3, role 3 to role 3, owner", true, true, true, 3, 2, false},
        {"option 3, role 3 to role 3", false, true, true, 3, 3, false},
        {"option 3, role 3 to another role", false, true, false, 3, 3, true},
        {"option 2, role 3 sends", false, true, false, 2, 3, false},
        {"option 2, another role sends", false, false, true, 2, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // controlRight stays unset, unlike in Chief(), so the choice falls between menu 2 for the
        // room owner and menu 3 for anyone else.
        Local local;
        local.channel = 0;
        local.roomOwner = c.owner;
        local.role3 = c.localRole3;
        Target target = Other(0);
        target.role3 = c.targetRole3;
        Options o = AllOptions();
        o.messageOption = c.messageOption;
        const MenuStates states = Evaluate(local, target, o);
        EXPECT_EQ(states.menu, c.menu);
        ExpectStates(states, {{kSendMessage, c.message, false}});
        // A room owner of role 3 has no chief item; one of any other role may hand the chair on.
        EXPECT_EQ(states.Find(kGiveChief) != nullptr, c.menu == 2 && !c.localRole3);
        // kBanish is absent from menus 2 and 3, not merely disabled.
        EXPECT_EQ(states.Find(kBanish), nullptr);
    }
}

TEST(UserMenuRules, ItemsPresentByTheRoomsOptions) {
    struct Case {
        const char *name;
        Options options;
        int menu;
        std::vector<uint32_t> want;
    };
    // The defaults leave six items in menu 1 and two in menu 3.
    Options none;
    Options audio = AllOptions();
    // Mode 2 still has kMediaShare, so the one item this case loses, kCameraControl, goes with
    // videoLock. Mode 1 below loses kMediaShare instead.
    audio.mediaShareMode = 2;
    audio.videoLock = true;
    Options noMedia = AllOptions();
    noMedia.mediaShareMode = 1;
    const Case cases[] = {
        {"menu 1, every option",
         AllOptions(),
         1,
         {kGiveChief, kGivePresenter, kTalk, kDraw, kDesktopShare, kShare, kMediaShare, kSendMessage,
          kRemoteAudio, kCameraControl, kShareRemoteControl, kBanish}},
        {"menu 1, no options", none, 1, {kGiveChief, kTalk, kDraw, kRemoteAudio, kCameraControl, kBanish}},
        {"menu 1, camera locked",
         audio,
         1,
         {kGiveChief, kGivePresenter, kTalk, kDraw, kDesktopShare, kShare, kMediaShare, kSendMessage,
          kRemoteAudio, kShareRemoteControl, kBanish}},
        {"menu 1, no media share mode",
         noMedia,
         1,
         {kGiveChief, kGivePresenter, kTalk, kDraw, kDesktopShare, kShare, kSendMessage, kRemoteAudio,
          kCameraControl, kShareRemoteControl, kBanish}},
        {"menu 2",
         AllOptions(),
         2,
         {kSendMessage, kShareRemoteControl, kDesktopShare, kCameraControl, kGiveChief}},
        {"menu 3, no options", none, 3, {kDesktopShare, kCameraControl}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Whole vectors are compared, so order counts and an extra item fails the case: menu 2 has
        // to begin with kSendMessage and end with kGiveChief.
        EXPECT_EQ(PresentItems(c.menu, c.options, false), c.want);
    }
}

} // namespace
