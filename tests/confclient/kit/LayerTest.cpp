/*
 * Checks three layers that the controls build on: the tie between an object and its window,
 * drawing through an off-screen buffer, and the placing of the colour dialog. The first test
 * breaks the tie from both ends, the second compares target pixels before and after the buffer's
 * scope closes, and the third runs a modal dialog that cancels itself.
 */
#include "KitFixture.h"

#include "shell/BLColorDialog.h"

#include "classlib/MemDC.h"
#include "classlib/SubclassWnd.h"

#include <gtest/gtest.h>

using kittest::Canvas;
using kittest::Host;

namespace {
// Counts WM_APP and still passes it on, so the count shows whether messages reach the object.
class CountingWnd : public classlib::CSubclassWnd {
public:
    int seen = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_APP)
            ++seen;
        return CSubclassWnd::WindowProc(message, wParam, lParam);
    }
};
} // namespace

TEST(SubclassWnd, DetachesWhenTheWindowGoesAndWhenTheObjectGoes) {
    Host host;
    const HWND first = host.AddChild(L"STATIC", 0, 0, 0, 10, 10, 1);
    CountingWnd object;
    ASSERT_TRUE(object.SubclassWindow(first));
    EXPECT_FALSE(CountingWnd().SubclassWindow(first)); // one object per window
    ::SendMessageW(first, WM_APP, 0, 0);
    EXPECT_EQ(object.seen, 1);
    EXPECT_EQ(classlib::CSubclassWnd::FromHandle(first), &object);
    ::DestroyWindow(first);
    // The window went first: the object lives on, without a handle.
    EXPECT_EQ(object.m_hWnd, nullptr);

    const HWND second = host.AddChild(L"STATIC", 0, 0, 0, 10, 10, 2);
    {
        // Now the object goes first, at the end of this block, while its window lives on.
        CountingWnd shortLived;
        ASSERT_TRUE(shortLived.SubclassWindow(second));
    }
    EXPECT_EQ(classlib::CSubclassWnd::FromHandle(second), nullptr);
    ::SendMessageW(second, WM_APP, 0, 0); // reaches no dead object
    LRESULT result = 0;
    // With no object attached to the child, reflection has nobody to ask and reports the message
    // as not handled.
    EXPECT_FALSE(classlib::ReflectChildMessage(host.Hwnd(), WM_CTLCOLORSTATIC, 0,
                                               reinterpret_cast<LPARAM>(second), result));
}

TEST(MemDC, DrawsOffScreenAndCopiesOnceAtTheEnd) {
    Canvas target(40, 20, RGB(0, 0, 0));
    {
        classlib::CMemDC memory(target.Dc(), RECT{10, 5, 30, 15});
        classlib::UniqueBrush red(::CreateSolidBrush(RGB(255, 0, 0)));
        // The same coordinates as on the target: the buffer keeps the target's origin, so drawing
        // code need not shift anything.
        const RECT area = {10, 5, 30, 15};
        ::FillRect(memory, &area, red.Get());
        EXPECT_EQ(target.Pixel(15, 10), RGB(0, 0, 0)); // nothing shows before the copy
    }
    EXPECT_EQ(target.Pixel(15, 10), RGB(255, 0, 0));
    // The last pixel inside the rectangle; x = 30 below is its exclusive right edge and stays
    // black.
    EXPECT_EQ(target.Pixel(29, 14), RGB(255, 0, 0));
    EXPECT_EQ(target.Pixel(30, 10), RGB(0, 0, 0));
}

namespace {
class ProbeColorDialog : public CBLColorDialog {
public:
    using CBLColorDialog::CBLColorDialog;
    RECT placed = {};
    // The cancel is posted, not sent, so the dialog finishes starting up before it closes and
    // DoModal returns. The rectangle is read after the base class has done its part, while the
    // window still exists.
    BOOL OnInitDialog(HWND dialog) override {
        const BOOL result = CBLColorDialog::OnInitDialog(dialog);
        ::GetWindowRect(dialog, &placed);
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return result;
    }
};
} // namespace

TEST(BLColorDialog, OpensAtItsPosition) {
    Host host;
    ProbeColorDialog dialog(RGB(10, 20, 30), CC_FULLOPEN, host.Hwnd());
    dialog.x = 123;
    dialog.y = 77;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.placed.left, 123);
    EXPECT_EQ(dialog.placed.top, 77);
    EXPECT_GT(dialog.placed.right - dialog.placed.left, 0);
}
