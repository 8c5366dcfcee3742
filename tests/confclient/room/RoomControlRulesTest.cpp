// The room control window's enabling rules as a table: each row is a situation of the room,
// and what the rules must give the buttons and menu items in it.
#include "room/RoomControlRules.h"
#include "room/RoomResourceIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A drawer in the board view of a normal room, on a web page, with a camera: everything on.
RoomControlInputs Drawer() {
    // The tests start from a new copy of this and change only what their situation needs, so a
    // value altered here shifts the meaning of the table's rows. Fields not set here keep the
    // defaults of RoomControlInputs.
    RoomControlInputs in;
    in.ownChannelKnown = true;
    in.storeExists = true;
    in.drawRight = true;
    // View mode 1 is the board view; the rows below use 0 for the video view and 2 for the
    // media-share view.
    in.viewMode = 1;
    in.roomType = 3;
    // Board mode 1 is a web page and 6 a slide show. Save is off in the first and on in the
    // second.
    in.boardMode = 1;
    in.boardReady = true;
    in.cameraPresent = true;
    in.ownChannelHasVideoPane = true;
    return in;
}

// One id and the answer wanted for it. The same shape serves menu items, enabled buttons and shown
// buttons, so the list it stands in decides which of the three is asked.
struct Expect {
    uint32_t id;
    int value; // 1 on, 0 off, -1 left alone
};

// A situation is written as a change to Drawer() plus the answers it must give. Ids that a row
// does not list are not checked, so an empty list means that nothing is claimed about that kind of
// control.
struct Row {
    const char *name;
    std::function<void(RoomControlInputs &)> change;
    std::vector<Expect> items;        // menu items enabled
    std::vector<Expect> buttonEnable; // buttons enabled
    std::vector<Expect> buttonShow;   // buttons shown
    // 1 where the Draw popup stays usable and 0 where it is greyed. It is separate from the
    // web-draw item: a busy board greys that item and still leaves 1 here.
    int drawPositions;
    bool disableShare;
};

// Menu items, enabled buttons and shown buttons are judged separately and may disagree. An
// observer loses the board-web menu item but keeps its button enabled, and player mode disables
// the web-draw button while still showing it.
const Row kRows[] = {
    {"drawer on a web page in the board view",
     [](RoomControlInputs &) {},
     {{IDM_RC_BOARDWEB, 1}, {IDM_RC_WEBDRAW, 1}, {IDM_RC_CAPTURE, 1}, {IDM_RC_SAVE, 0}},
     {{IDC_RC_BOARDWEB, 1}, {IDC_RC_OPEN, 1}, {IDC_RC_CAMERA, 1}, {IDC_RC_TALK, -1}},
     {{IDC_RC_WEBDRAW, 1}, {IDC_RC_URLBOX, 1}},
     1,
     false},
    {"player mode",
     [](RoomControlInputs &in) { in.playerMode = true; },
     {{IDM_RC_BOARDWEB, 0}, {IDM_RC_WEBDRAW, 0}, {IDM_RC_CAPTURE, 0}},
     {{IDC_RC_TALK, 0},
      {IDC_RC_OPEN, 0},
      {IDC_RC_RECORD, 0},
      {IDC_RC_ROOMTYPE, 0},
      {IDC_RC_BOARDWEB, 0},
      {IDC_RC_WEBDRAW, 0},
      {IDC_RC_SHAREFLOATING, 0},
      {IDC_RC_CAMERA, 0}},
     {{IDC_RC_WEBDRAW, 1}},
     0,
     true},
    {"observer with the draw right",
     [](RoomControlInputs &in) { in.observer = true; },
     {{IDM_RC_BOARDWEB, 0}, {IDM_RC_WEBDRAW, 0}, {IDM_RC_CAPTURE, 0}},
     {{IDC_RC_BOARDWEB, 1}, {IDC_RC_OPEN, 1}, {IDC_RC_TALK, -1}},
     {{IDC_RC_WEBDRAW, 1}},
     0,
     false},
    {"presenter without draw or control right",
     [](RoomControlInputs &in) {
         // Without the draw right the open button goes off too, while being presenter keeps the
         // board-web button enabled although its menu item is greyed.
         in.drawRight = false;
         in.presenter = true;
     },
     {{IDM_RC_BOARDWEB, 0}, {IDM_RC_WEBDRAW, 0}},
     {{IDC_RC_BOARDWEB, 1}, {IDC_RC_OPEN, 0}},
     {{IDC_RC_WEBDRAW, 1}, {IDC_RC_URLBOX, 1}},
     0,
     false},
    {"slide show greys the Draw popup whatever the rights",
     [](RoomControlInputs &in) {
         in.boardMode = 6;
         // The control right is granted on top of the draw right to show that neither brings web
         // drawing back during a slide show.
         in.controlRight = true;
     },
     {{IDM_RC_BOARDWEB, 1}, {IDM_RC_WEBDRAW, 0}, {IDM_RC_SAVE, 1}, {IDM_RC_PRINT, 1}},
     {{IDC_RC_BOARDWEB, 1}},
     {{IDC_RC_WEBDRAW, 0}, {IDC_RC_URLBOX, 0}},
     0,
     false},
    {"seminar room in the video view: the web stays allowed",
     [](RoomControlInputs &in) {
         in.roomType = 1;
         // The rules take this flag as an input of its own beside the room type, so a row has to
         // set both to describe a real room.
         in.documentOrSeminarRoom = true;
         // Leaving the board view hides the board-web button and the URL box, but the menu items
         // stay enabled in this kind of room.
         in.viewMode = 0;
     },
     {{IDM_RC_BOARDWEB, 1}, {IDM_RC_WEBDRAW, 1}},
     {{IDC_RC_CAMERA, 1}},
     {{IDC_RC_BOARDWEB, 0}, {IDC_RC_URLBOX, 0}, {IDC_RC_WEBDRAW, 1}},
     1,
     false},
    {"document room has no camera",
     [](RoomControlInputs &in) {
         // Drawer() has a camera and a video pane, so the room type has to switch the button off.
         // The seminar row sets the same flag and keeps its camera.
         in.roomType = 8;
         in.documentOrSeminarRoom = true;
     },
     {},
     {{IDC_RC_CAMERA, 0}},
     {},
     1,
     false},
    {"a web-draw button that does not fit is hidden",
     [](RoomControlInputs &in) { in.webDrawFits = false; },
     {{IDM_RC_WEBDRAW, 1}},
     {},
     {{IDC_RC_WEBDRAW, 0}, {IDC_RC_URLBOX, 1}},
     1,
     false},
    {"a busy board greys capture and web draw",
     [](RoomControlInputs &in) { in.boardReady = false; },
     {{IDM_RC_CAPTURE, 0}, {IDM_RC_WEBDRAW, 0}, {IDM_RC_BOARDWEB, 1}},
     {},
     {{IDC_RC_WEBDRAW, 1}},
     1,
     false},
    {"media-share view asks for the media-share right",
     [](RoomControlInputs &in) {
         in.viewMode = 2;
         // The draw right from Drawer() is still set; in this view it does not make up for the
         // missing media-share right.
         in.mediaShareRight = false;
     },
     {{IDM_RC_BOARDWEB, 0}},
     {{IDC_RC_OPEN, 0}},
     {{IDC_RC_BOARDWEB, 0}, {IDC_RC_WEBDRAW, 0}, {IDC_RC_URLBOX, 0}},
     0,
     false},
};

TEST(RoomControlRules, TableOfRoomSituations) {
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own copy, so no change leaks into the next one.
        RoomControlInputs in = Drawer();
        row.change(in);
        const RoomControlStates out = ComputeRoomControlStates(in);
        for (const Expect &e : row.items) {
            SCOPED_TRACE(e.id);
            EXPECT_EQ(out.ItemEnabled(e.id), e.value);
        }
        for (const Expect &e : row.buttonEnable) {
            SCOPED_TRACE(e.id);
            EXPECT_EQ(out.ButtonEnabled(e.id), e.value);
        }
        for (const Expect &e : row.buttonShow) {
            SCOPED_TRACE(e.id);
            EXPECT_EQ(out.ButtonShown(e.id), e.value);
        }
        EXPECT_EQ(out.drawPositions, row.drawPositions);
        EXPECT_EQ(out.disableShare, row.disableShare);
    }
}

// Selection counts from 0. With three pages, page 2 is the last, so next is greyed and previous
// stays on. A selected folder is -1: next can step to the first page, and there is nothing before
// it. Focus is asked for at either end and on a folder, but not in the middle or with a single
// page.
TEST(RoomControlRules, AgendaPageStepsAndFocus) {
    struct Case {
        int pages, selected;
        int previous, next;
        bool focus;
    } cases[] = {
        {1, 0, 0, 0, false}, // one page: both greyed
        {3, 0, 0, 1, true},  // first page
        {3, 1, 1, 1, false}, // middle
        {3, 2, 1, 0, true},  // last page
        {3, -1, 0, 1, true}, // a folder selected
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages, selected " << c.selected);
        RoomControlInputs in = Drawer();
        in.agendaExists = true;
        in.agendaPages = c.pages;
        in.agendaSelected = c.selected;
        const RoomControlStates out = ComputeRoomControlStates(in);
        EXPECT_EQ(out.ItemEnabled(IDM_RC_PREVIOUSPAGE), c.previous);
        EXPECT_EQ(out.ItemEnabled(IDM_RC_NEXTPAGE), c.next);
        EXPECT_EQ(out.agendaFocus, c.focus);
    }
}

TEST(RoomControlRules, CameraButtonCallsWithAndWithoutACamera) {
    RoomControlInputs in = Drawer();
    in.cameraOn = true;
    RoomControlStates out = ComputeRoomControlStates(in);
    // The size is asserted before indexing, since reading the first call of an empty list would be
    // undefined behaviour.
    ASSERT_EQ(out.cameraCalls.size(), 1u);
    EXPECT_TRUE(out.cameraCalls[0].on);
    EXPECT_FALSE(out.cameraCalls[0].error);
    // The camera stays marked as on in the same inputs, so the extra call comes from the missing
    // device alone.
    in.cameraPresent = false;
    out = ComputeRoomControlStates(in);
    ASSERT_EQ(out.cameraCalls.size(), 2u);
    EXPECT_TRUE(out.cameraCalls[0].error) << "no camera: the error picture first";
    EXPECT_EQ(out.ButtonEnabled(IDC_RC_CAMERA), 0);
    // The camera is back and the pane is gone: the button needs both, and either one missing
    // disables it.
    in.ownChannelHasVideoPane = false;
    in.cameraPresent = true;
    EXPECT_EQ(ComputeRoomControlStates(in).ButtonEnabled(IDC_RC_CAMERA), 0) << "no video pane";
}

// The choice falls through in steps. With bit 12 of the first word clear the room type button is
// taken, even with all bits set in the other two words. With it set, 2 at bit 6 of the second word
// gives the presenter button, bit 23 of the third the record button, and neither leaves the open
// button.
TEST(RoomControlRules, WebDrawReferenceFollowsTheRoomsOptions) {
    const uint32_t noLayout = 1u << 12;
    EXPECT_EQ(WebDrawReferenceButton(0, 0xFFFFFFFF, 0xFFFFFFFF), static_cast<uint32_t>(IDC_RC_ROOMTYPE));
    EXPECT_EQ(WebDrawReferenceButton(noLayout, 2u << 6, 0), static_cast<uint32_t>(IDC_RC_PRESENTER));
    EXPECT_EQ(WebDrawReferenceButton(noLayout, 0, 1u << 23), static_cast<uint32_t>(IDC_RC_RECORD));
    EXPECT_EQ(WebDrawReferenceButton(noLayout, 0, 0), static_cast<uint32_t>(IDC_RC_OPEN));
}

} // namespace
