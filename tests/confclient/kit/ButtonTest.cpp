/*
 * Drives three skinned button classes and a transparent radio button with real window messages,
 * then checks pixels, state getters and the commands the host window recorded. A typical test has
 * a Host add a plain BUTTON child, subclasses it with the class under test and loads pictures
 * before sending input, since loading sizes the control and, for CBLBitmapButton, switches mouse
 * input on. Drawing is checked by printing the control into a Canvas and comparing its centre
 * pixel with the centre colour of the bitmap resource expected for that state. This works only
 * while those bitmaps differ in colour, which the first test checks.
 */
#include "KitFixture.h"

#include "shell/BLBitmapButton.h"
#include "shell/BitmapCheckButton.h"
#include "shell/HBitmapButton.h"
#include "shell/KitResourceIds.h"
#include "shell/TransRadio.h"

#include <commctrl.h>

#include <gtest/gtest.h>

using kittest::Canvas;
using kittest::Host;
using kittest::PrintClient;

namespace {

// The colours are read from the bitmap resources at each construction, so a changed skin needs no
// edits to expected values here.
struct StateColours {
    COLORREF normal = kittest::BitmapCentreColour(IDB_KIT_BUTTON_NORMAL);
    COLORREF pressed = kittest::BitmapCentreColour(IDB_KIT_BUTTON_PRESSED);
    COLORREF hover = kittest::BitmapCentreColour(IDB_KIT_BUTTON_HOVER);
    COLORREF disabled = kittest::BitmapCentreColour(IDB_KIT_BUTTON_DISABLED);
    COLORREF checked = kittest::BitmapCentreColour(IDB_KIT_BUTTON_CHECKED);
};

// Prints the control afresh on each call, so a test can change state and compare at once without
// invalidating the window. The picture must not have the same centre colour in two states.
COLORREF Centre(HWND button) {
    const Canvas canvas = PrintClient(button);
    return canvas.Pixel(canvas.Width() / 2, canvas.Height() / 2);
}

// Packs client coordinates as mouse messages carry them, x in the low word and y in the high word:
// At(5, 5) gives 0x00050005.
LPARAM At(int x, int y) {
    return MAKELPARAM(x, y);
}

} // namespace

TEST(KitBitmaps, EveryStateHasItsOwnColour) {
    // The tests below tell states apart by colour; the generated skin must keep them apart.
    const StateColours c;
    const COLORREF all[] = {c.normal, c.pressed, c.hover, c.disabled, c.checked};
    for (size_t i = 0; i < 5; ++i) {
        // A single failed colour read would still differ from the four good ones and pass the pair
        // comparison, so it is ruled out first.
        ASSERT_NE(all[i], CLR_INVALID) << i;
        for (size_t j = i + 1; j < 5; ++j)
            EXPECT_NE(all[i], all[j]) << i << " " << j;
    }
}

TEST(HBitmapButton, DrawsThePictureOfEachState) {
    const StateColours c;
    Host host;
    CHBitmapButton button;
    ASSERT_TRUE(button.SubclassWindow(host.AddChild(L"BUTTON", BS_PUSHBUTTON, 10, 10, 20, 20, 100)));
    ASSERT_TRUE(button.SetBitmaps(IDB_KIT_BUTTON_NORMAL, IDB_KIT_BUTTON_PRESSED, IDB_KIT_BUTTON_HOVER,
                                  IDB_KIT_BUTTON_DISABLED));
    SIZE size = {};
    EXPECT_TRUE(button.GetBitmapSize(&size));
    // The child was created 20 by 20, but after SetBitmaps its client area must match the picture
    // instead.
    const RECT client = button.GetClientRect();
    EXPECT_EQ(client.right, size.cx); // sized to the normal picture
    EXPECT_EQ(client.bottom, size.cy);

    EXPECT_EQ(Centre(button.m_hWnd), c.normal);
    ::SendMessageW(button.m_hWnd, BM_SETSTATE, TRUE, 0);
    // BM_SETSTATE sets only the pushed highlight, with no mouse press or click. It is cleared
    // again before the button is disabled, so the last check does not depend on which of the two
    // states wins.
    EXPECT_EQ(Centre(button.m_hWnd), c.pressed);
    EXPECT_TRUE(button.IsSelectedDrawn());
    ::SendMessageW(button.m_hWnd, BM_SETSTATE, FALSE, 0);
    ::EnableWindow(button.m_hWnd, FALSE);
    EXPECT_EQ(Centre(button.m_hWnd), c.disabled);
}

TEST(HBitmapButton, HoverStartsItsTimerUnlessCheckedOrDeaf) {
    Host host;
    CHBitmapButton button;
    ASSERT_TRUE(button.SubclassWindow(host.AddChild(L"BUTTON", BS_PUSHBUTTON, 10, 10, 20, 20, 100)));
    ASSERT_TRUE(button.SetBitmaps(IDB_KIT_BUTTON_NORMAL, IDB_KIT_BUTTON_PRESSED, IDB_KIT_BUTTON_HOVER, 0));
    // KillTimer succeeds only for a running timer: it shows whether the hover was drawn.
    ::SendMessageW(button.m_hWnd, WM_MOUSEMOVE, 0, At(5, 5));
    // This call also stops the timer. Were it left running, the EXPECT_FALSE checks further down
    // would find it and fail.
    EXPECT_TRUE(::KillTimer(button.m_hWnd, CHBitmapButton::kHoverTimer));

    button.SetCheck(BST_CHECKED);
    EXPECT_EQ(button.GetCheck(), BST_CHECKED);
    ::SendMessageW(button.m_hWnd, WM_MOUSEMOVE, 0, At(5, 5));
    EXPECT_FALSE(::KillTimer(button.m_hWnd, CHBitmapButton::kHoverTimer));

    // The check is cleared first, so that switched-off input is the only reason left for the timer
    // not to start.
    button.SetCheck(BST_UNCHECKED);
    button.SetInputEnabled(FALSE);
    ::SendMessageW(button.m_hWnd, WM_MOUSEMOVE, 0, At(5, 5));
    EXPECT_FALSE(::KillTimer(button.m_hWnd, CHBitmapButton::kHoverTimer));
    // WM_SETCURSOR is sent directly and no real mouse is involved, so a known cursor has to be in
    // place to show whether the button changed it.
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    ::SetCursor(arrow);
    ::SendMessageW(button.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(button.m_hWnd),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor(), arrow); // no hand cursor while deaf
    button.SetInputEnabled(TRUE);
    ::SendMessageW(button.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(button.m_hWnd),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(::GetCursor(), arrow);
}

TEST(HBitmapButton, MissingPicturesDrawNothing) {
    Host host;
    CHBitmapButton button;
    ASSERT_TRUE(button.SubclassWindow(host.AddChild(L"BUTTON", BS_PUSHBUTTON, 10, 10, 20, 20, 100)));
    // With no normal picture the load reports failure and the width stays 0, yet the window
    // remains subclassed and must still survive a paint.
    EXPECT_FALSE(button.SetBitmaps(38999, 0, 0, 0));
    EXPECT_EQ(button.GetBitmapWidth(), 0);
    const Canvas canvas = PrintClient(button.m_hWnd);
    // Every pixel still holds the canvas's initial fill, so painting touched nothing, not even the
    // background.
    EXPECT_EQ(canvas.Count(RECT{0, 0, canvas.Width(), canvas.Height()}, Canvas::kSentinel),
              canvas.Width() * canvas.Height());
}

TEST(BitmapCheckButton, DrawsThePictureOfEachState) {
    const StateColours c;
    Host host;
    CBitmapCheckButton button;
    ASSERT_TRUE(button.SubclassWindow(host.AddChild(L"BUTTON", BS_PUSHBUTTON, 10, 10, 20, 20, 100)));
    // The second picture is the checked one here, where CHBitmapButton takes the pressed one.
    ASSERT_TRUE(button.SetBitmaps(IDB_KIT_BUTTON_NORMAL, IDB_KIT_BUTTON_CHECKED, IDB_KIT_BUTTON_HOVER,
                                  IDB_KIT_BUTTON_DISABLED));
    EXPECT_EQ(button.GetBitmapId(), static_cast<UINT>(IDB_KIT_BUTTON_NORMAL));
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    // The cursor is set to the arrow beforehand because this class picks hover by the current
    // cursor; a hand left over from earlier would give the hover picture.
    EXPECT_EQ(Centre(button.m_hWnd), c.normal);
    // Hover is drawn while the current cursor is the button's own hand.
    ::SendMessageW(button.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(button.m_hWnd),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor(), button.GetHandCursor());
    EXPECT_EQ(Centre(button.m_hWnd), c.hover);
    // The hand is still the current cursor, so this also shows that checked wins over hover.
    button.SetCheck(1);
    EXPECT_EQ(Centre(button.m_hWnd), c.checked);
    button.Enable(FALSE);
    // While disabled the getter gives -1 in place of the check state. The state itself is kept, as
    // the 1 after re-enabling shows.
    EXPECT_EQ(button.GetCheck(), -1);
    EXPECT_EQ(Centre(button.m_hWnd), c.disabled);
    button.Enable(TRUE);
    EXPECT_EQ(button.GetCheck(), 1);
}

TEST(BitmapCheckButton, ClicksToggleAndNotifyAndAReleaseOutsideCancels) {
    Host host;
    CBitmapCheckButton button;
    ASSERT_TRUE(button.SubclassWindow(host.AddChild(L"BUTTON", BS_PUSHBUTTON, 10, 10, 20, 20, 101)));
    ASSERT_TRUE(button.SetBitmaps(IDB_KIT_BUTTON_NORMAL, IDB_KIT_BUTTON_CHECKED));
    ::SendMessageW(button.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(button.GetCheck(), 1); // toggled on the press
    ::SendMessageW(button.m_hWnd, WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_EQ(button.GetCheck(), 1);
    // Asserted rather than expected, because the next lines index the first command.
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].id, 101u);
    EXPECT_EQ(host.commands[0].code, static_cast<UINT>(BN_CLICKED));

    ::SendMessageW(button.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    // The second press starts from checked, so it goes from 1 to 0, and the release outside must
    // bring back 1.
    EXPECT_EQ(button.GetCheck(), 0);
    ::SendMessageW(button.m_hWnd, WM_LBUTTONUP, 0, At(500, 5));
    EXPECT_EQ(button.GetCheck(), 1); // released outside: back as before, no click
    EXPECT_EQ(host.commands.size(), 1u);
}

TEST(BitmapCheckButton, PushModeShowsCheckedOnlyWhileHeld) {
    const StateColours c;
    Host host;
    CBitmapCheckButton button;
    ASSERT_TRUE(button.SubclassWindow(host.AddChild(L"BUTTON", BS_PUSHBUTTON, 10, 10, 20, 20, 101)));
    ASSERT_TRUE(button.SetBitmaps(IDB_KIT_BUTTON_NORMAL, IDB_KIT_BUTTON_CHECKED));
    // Without push mode the same press and release would leave the button checked, as the toggle
    // test above shows.
    button.SetPushMode(TRUE);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    ::SendMessageW(button.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(Centre(button.m_hWnd), c.checked);
    ::SendMessageW(button.m_hWnd, WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_EQ(Centre(button.m_hWnd), c.normal);
}

TEST(BLBitmapButton, DrawsThePictureOfEachState) {
    const StateColours c;
    Host host;
    CBLBitmapButton button;
    ASSERT_TRUE(button.SubclassWindow(host.AddChild(L"BUTTON", BS_PUSHBUTTON, 10, 10, 20, 20, 102)));
    ASSERT_TRUE(button.SetBitmaps(IDB_KIT_BUTTON_NORMAL, IDB_KIT_BUTTON_PRESSED, IDB_KIT_BUTTON_HOVER,
                                  IDB_KIT_BUTTON_DISABLED));
    EXPECT_EQ(Centre(button.m_hWnd), c.normal);
    ::SendMessageW(button.m_hWnd, WM_MOUSEMOVE, 0, At(3, 3));
    // Hover follows mouse messages in this class, not the cursor. WM_MOUSELEAVE is sent by hand
    // afterwards so that hover does not compete with the check.
    EXPECT_TRUE(button.IsHovering());
    EXPECT_EQ(Centre(button.m_hWnd), c.hover);
    ::SendMessageW(button.m_hWnd, WM_MOUSELEAVE, 0, 0);
    button.SetCheck(TRUE);
    // There is no separate checked picture: a checked button shows the pressed one.
    EXPECT_EQ(Centre(button.m_hWnd), c.pressed);
    // The check is still set, so the disabled picture has to win over it.
    button.Enable(FALSE);
    EXPECT_EQ(Centre(button.m_hWnd), c.disabled);
}

TEST(BLBitmapButton, CheckBoxStyleTogglesAndPushStyleSpringsBack) {
    Host host;
    CBLBitmapButton toggle;
    CBLBitmapButton push;
    // The style given at creation decides the behaviour: an auto check box toggles, a push button
    // springs back.
    ASSERT_TRUE(toggle.SubclassWindow(host.AddChild(L"BUTTON", BS_AUTOCHECKBOX, 10, 10, 20, 20, 103)));
    ASSERT_TRUE(push.SubclassWindow(host.AddChild(L"BUTTON", BS_PUSHBUTTON, 10, 40, 20, 20, 104)));
    // Mouse input is off until the pictures are set.
    ::SendMessageW(toggle.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
    EXPECT_FALSE(toggle.GetCheck());
    ::SendMessageW(toggle.m_hWnd, WM_LBUTTONUP, 0, At(3, 3));
    ASSERT_TRUE(toggle.SetBitmaps(IDB_KIT_BUTTON_NORMAL, IDB_KIT_BUTTON_PRESSED));
    // Loading makes the button owner-drawn. BS_OWNERDRAW is 0x0B and contains both bits of
    // BS_AUTOCHECKBOX, 0x03, so a bit test on the style after this load would match a push button
    // too.
    ASSERT_TRUE(push.SetBitmaps(IDB_KIT_BUTTON_NORMAL, IDB_KIT_BUTTON_PRESSED));
    // A second load must not turn the push button into a toggle (owner draw shares the bit).
    ASSERT_TRUE(push.SetBitmaps(IDB_KIT_BUTTON_NORMAL, IDB_KIT_BUTTON_PRESSED));

    // Round 0 must end checked and round 1 unchecked, which leaves the toggle unchecked for the
    // cancelled press that follows.
    for (int round = 0; round < 2; ++round) {
        ::SendMessageW(toggle.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
        ::SendMessageW(toggle.m_hWnd, WM_LBUTTONUP, 0, At(3, 3));
        EXPECT_EQ(toggle.GetCheck(), round == 0) << round;
    }
    ::SendMessageW(toggle.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
    ::SendMessageW(toggle.m_hWnd, WM_LBUTTONUP, 0, At(300, 3));
    EXPECT_FALSE(toggle.GetCheck()); // released outside: unchanged

    ::SendMessageW(push.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
    EXPECT_TRUE(push.GetCheck()); // pressed look while held
    ::SendMessageW(push.m_hWnd, WM_LBUTTONUP, 0, At(3, 3));
    EXPECT_FALSE(push.GetCheck());

    push.SetMouseInput(FALSE);
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    ::SetCursor(arrow);
    // A nonzero result means the message was handled, which ends further cursor processing, so the
    // arrow stays.
    EXPECT_TRUE(::SendMessageW(push.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(push.m_hWnd),
                               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), arrow);
    ::SendMessageW(push.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
    EXPECT_FALSE(push.GetCheck());
    // The button still asks for character input while its mouse input is off.
    EXPECT_TRUE(::SendMessageW(push.m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS);
}

TEST(BLBitmapButton, CaptionsWidenOrAlignByWidth) {
    Host host;
    CBLBitmapButton fixed;
    CBLBitmapButton growing;
    ASSERT_TRUE(fixed.SubclassWindow(host.AddChild(L"BUTTON", BS_PUSHBUTTON, 10, 10, 20, 20, 105)));
    ASSERT_TRUE(growing.SubclassWindow(host.AddChild(L"BUTTON", BS_PUSHBUTTON, 10, 40, 20, 20, 106)));
    ASSERT_TRUE(fixed.SetBitmaps(IDB_KIT_BUTTON_NORMAL, IDB_KIT_BUTTON_PRESSED));
    ASSERT_TRUE(growing.SetBitmaps(IDB_KIT_BUTTON_NORMAL, IDB_KIT_BUTTON_PRESSED));
    // Taken before any caption is set. Both buttons load the same normal picture, so this width is
    // the baseline for both.
    const int width = fixed.GetBitmapWidth();
    // The final FALSE keeps this button at its picture's width. The other button skips the call
    // and so shows the default, which is to widen.
    fixed.SetTextMargins(0, 0, 0, 0, FALSE);
    fixed.SetCaption(L"OK");
    // The format is chosen again at each SetCaption: a caption that fits is centred, while one
    // that is too wide is aligned left.
    EXPECT_EQ(fixed.GetTextFormat(), CBLBitmapButton::kFormatCentred);
    fixed.SetCaption(L"A caption far wider than the picture of the button");
    EXPECT_EQ(fixed.GetTextFormat(), CBLBitmapButton::kFormatLeft);
    EXPECT_EQ(fixed.GetBitmapWidth(), width);

    growing.SetCaption(L"A caption far wider than the picture of the button");
    EXPECT_GT(growing.GetBitmapWidth(), width);
    const RECT client = growing.GetClientRect();
    EXPECT_EQ(client.right, growing.GetBitmapWidth());
    // Wider than its picture: the picture is stretched over the whole button.
    const StateColours c;
    const Canvas canvas = PrintClient(growing.m_hWnd);
    // Ten pixels from the right edge lies past the original picture once the button has grown by
    // more than ten, so an unstretched picture would leave this spot without its colour.
    EXPECT_EQ(canvas.Pixel(canvas.Width() - 10, 2), c.normal);
}

TEST(TransRadio, LeavesTheParentBackgroundUnderItsText) {
    Host host;
    CTransRadio radio;
    // A one-letter label in a control 150 pixels wide leaves the right part free of text, which is
    // where the background is probed.
    ASSERT_TRUE(
        radio.SubclassWindow(host.AddChild(L"BUTTON", BS_AUTORADIOBUTTON, 10, 10, 150, 20, 107, L"x")));
    const COLORREF red = RGB(0xC0, 0x10, 0x10);
    const Canvas canvas = PrintClient(radio.m_hWnd, red);
    // Far right of the label: no text there, and nothing may have been filled.
    EXPECT_EQ(canvas.Pixel(canvas.Width() - 4, canvas.Height() / 2), red);
    EXPECT_EQ(canvas.Pixel(canvas.Width() - 4, 1), red);
}

namespace {
// Global because the subclass callback is a free function. The test resets it just before the
// messages it counts.
int g_relayed = 0;
// Counts relayed events and passes everything on, so the tooltip still works normally.
LRESULT CALLBACK CountRelays(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == TTM_RELAYEVENT)
        ++g_relayed;
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}
} // namespace

TEST(BLBitmapButton, PassesItsMessagesToItsToolTip) {
    Host host;
    CBLBitmapButton button;
    ASSERT_TRUE(button.SubclassWindow(host.AddChild(L"BUTTON", BS_PUSHBUTTON, 10, 10, 20, 20, 108)));
    ASSERT_TRUE(button.SetBitmaps(IDB_KIT_BUTTON_NORMAL, IDB_KIT_BUTTON_PRESSED));
    ::SendMessageW(button.m_hWnd, WM_MOUSEMOVE, 0, At(2, 2)); // no tooltip yet: nothing to relay to
    // The tooltip window must exist before the counter can be attached to it.
    ASSERT_TRUE(button.ToolTip().Create(host.Hwnd()));
    ASSERT_TRUE(::SetWindowSubclass(button.ToolTip().m_hWnd, &CountRelays, 1, 0));
    g_relayed = 0;
    ::SendMessageW(button.m_hWnd, WM_MOUSEMOVE, 0, At(2, 2));
    ::SendMessageW(button.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(2, 2));
    ::SendMessageW(button.m_hWnd, WM_LBUTTONUP, 0, At(2, 2));
    // A lower bound, since handling the three messages may cause others that are relayed as well.
    EXPECT_GE(g_relayed, 3);
    ::RemoveWindowSubclass(button.ToolTip().m_hWnd, &CountRelays, 1);
}
