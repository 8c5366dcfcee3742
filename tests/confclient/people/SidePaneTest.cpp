// The side pane's controls as real windows from their templates in the stand-in library: the
// participant list's image cells and tips, the rich edit and its picture data object in Wine's
// riched20, the participant list's rows, order, find and title, and the chat's lines, gate,
// trim, input states and Enter through the routed message loop.
#include "NeighbourFixture.h"

#include "TestSupport.h"

#include "people/ImageListCtrl.h"
#include "people/PeopleResourceIds.h"
#include "people/RichEditCtrlQX.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"

#include "classlib/ComPtr.h"
#include "classlib/Gdi.h"

#include <commctrl.h>
#include <commdlg.h>
#include <richedit.h>
#include <richole.h>

#include <gtest/gtest.h>

#include <memory>

using neighbourtest::NeighbourSession;

namespace {

using neighbourtest::ListText;

// Drives the side pane's controls as real windows and compares what they show with the session and
// the participant store behind them. The fixture builds a session, hangs a store on it and lends
// its window to a column that serves as parent for the panes. Tests write to the session or store,
// call the pane, and read back list cells, pixels, chat text or states. A pane's rows and the
// store's records are separate, so many tests add a participant to both. Panes go first at the
// end, then the store and the session.
std::wstring Text(HWND window) {
    return neighbourtest::WindowText(window);
}

// A session with a participant store and the side column as the panes' parent.
class SidePane : public ::testing::Test {
protected:
    // The rich edit class must be registered before a test creates the chat pane. The session has
    // to exist before the store and the window handle can be attached to it.
    void SetUp() override {
        ASSERT_NE(::LoadLibraryW(L"riched20.dll"), nullptr);
        session = std::make_unique<NeighbourSession>();
        // The session holds a plain pointer; the fixture owns the store and deletes it in
        // TearDown.
        session->roomUsers = new CRoomUserInfo();
        column.m_hWnd = session->window.Get();
    }
    // Undoes SetUp backwards. The borrowed handle is dropped while the session still holds its
    // window, and the store is deleted and its pointer cleared while the session can still be
    // reached.
    void TearDown() override {
        column.m_hWnd = nullptr;
        delete session->roomUsers;
        session->roomUsers = nullptr;
        session.reset();
    }
    // Adds a participant who may talk, is not muted and has no microphone failure. The result
    // refers to the record inside the store and not to the local copy, so a test can change the
    // participant through it afterwards.
    S_ROOMUSERINFO &AddUser(uint16_t channel, uint16_t userIndex, const std::wstring &name) {
        S_ROOMUSERINFO user;
        user.channel = channel;
        user.userIndex = userIndex;
        user.userClass = 2;
        user.name = name;
        user.id = L"id" + std::to_wstring(channel);
        user.voiceError = 0;
        user.micMuted = 0;
        user.talkRight = 1;
        session->roomUsers->Add(user);
        return *session->roomUsers->FindByChannel(channel);
    }

    std::unique_ptr<NeighbourSession> session;
    classlib::CDialog column{0};
};

// ----------------------------------------------------------------------------- image list

TEST_F(SidePane, ImageListKeepsTheFirstBitmapOfAKeyAndKnowsItsKeys) {
    CImageListCtrl list;
    // AddBitmap has three answers: 1 for a newly loaded picture, -1 for a key already present, and
    // 0 when no picture could be loaded. The last leaves no key behind.
    EXPECT_EQ(list.AddBitmap(L"Voice_ON_", 10940), 1);
    const HBITMAP first = list.GetBitmap(L"Voice_ON_");
    ASSERT_NE(first, nullptr);
    // A different resource under the same key changes nothing; the handle given out earlier stays
    // the one in use.
    EXPECT_EQ(list.AddBitmap(L"Voice_ON_", 10941), -1);
    EXPECT_EQ(list.GetBitmap(L"Voice_ON_"), first);
    EXPECT_EQ(list.AddBitmap(L"Missing_", 1), 0);
    EXPECT_EQ(list.GetBitmap(L"Missing_"), nullptr);
    // A text is an image key when its last character is an underscore. A lone "_" is enough, while
    // "Board_true" and "_x" are plain text.
    const struct {
        const wchar_t *text;
        bool key;
    } keys[] = {{L"_", true}, {L"Voice_ON_", true}, {L"Board_true", false}, {L"", false}, {L"_x", false}};
    for (const auto &k : keys) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(k.text)));
        EXPECT_EQ(CImageListCtrl::IsImageKey(k.text), k.key);
    }
}

TEST_F(SidePane, ImageCellsArePaintedWithTheirBitmapsAndFixedColumnsKeepTheirWidth) {
    session->roomMaxUsers = 20;
    CRoomUserListDlg users(&column);
    ASSERT_TRUE(users.Create());
    // The store record comes before the row, because the voice icon is worked out from the record;
    // a channel without one has an empty key.
    AddUser(1, 11, L"Ann");
    users.AddUserRow(L"ann", L"Ann", 1, 0, TRUE, TRUE, 2, 5);
    const HWND list = users.list.m_hWnd;
    ASSERT_NE(list, nullptr);
    ::SetWindowPos(users.m_hWnd, nullptr, 0, 0, 300, 300, SWP_NOZORDER | SWP_NOMOVE);
    ::SetWindowPos(list, nullptr, 0, 0, 280, 200, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(ListText(list, 0, CRoomUserListDlg::kColBoard), L"Board_true_");
    EXPECT_EQ(ListText(list, 0, CRoomUserListDlg::kColVoice), L"Voice_ON_");
    // Paint the list into a bitmap: the custom-draw notices reach the control through its dialog.
    classlib::WindowDC screen(list);
    classlib::UniqueDC dc(::CreateCompatibleDC(screen.Get()));
    // The bitmap is made to match the screen and not the new memory context, which starts with a
    // monochrome bitmap and would give one without colours.
    classlib::UniqueBitmap target(::CreateCompatibleBitmap(screen.Get(), 280, 200));
    // The former bitmap is kept and selected again after the pixels are read, because a bitmap
    // still selected into a context cannot be deleted.
    const HGDIOBJ old = ::SelectObject(dc.Get(), target.Get());
    ::SendMessageW(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT | PRF_ERASEBKGND);
    RECT board{};
    // The message reads its input from the rectangle it fills: top carries the column and left the
    // kind of bounds wanted. Both must be set anew before each call.
    board.top = CRoomUserListDlg::kColBoard;
    board.left = LVIR_BOUNDS;
    ASSERT_TRUE(::SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&board)));
    RECT voice{};
    voice.top = CRoomUserListDlg::kColVoice;
    voice.left = LVIR_BOUNDS;
    ASSERT_TRUE(::SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&voice)));
    // The stand-in's cell pictures are flat: board true 0x20C0C0, voice on 0x20C020.
    EXPECT_EQ(::GetPixel(dc.Get(), board.left + 2, board.top + 2), RGB(0x20, 0xC0, 0xC0));
    // The point lies two pixels inside the cell, clear of its edge.
    EXPECT_EQ(::GetPixel(dc.Get(), voice.left + 2, voice.top + 2), RGB(0x20, 0xC0, 0x20));
    ::SelectObject(dc.Get(), old);

    // The header's begin-track: columns 0 to 3 are refused, later ones may be dragged.
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    // An answer of TRUE to this notice stops the drag. Column 3 is the last fixed one.
    for (const auto &c : {std::pair{2, TRUE}, std::pair{3, TRUE}, std::pair{5, FALSE}}) {
        SCOPED_TRACE(c.first);
        NMHEADERW track{};
        // The notice is sent by hand to the list, which is the header's parent and so the window
        // that receives it in real use.
        track.hdr.hwndFrom = header;
        track.hdr.idFrom = 0;
        track.hdr.code = HDN_BEGINTRACKW;
        track.iItem = c.first;
        EXPECT_EQ(::SendMessageW(list, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&track)), c.second);
    }
    users.DestroyWindow();
}

TEST_F(SidePane, CellTipsSurviveDeleteItemAndGoWithDeleteAllItems) {
    CRoomUserListDlg users(&column);
    ASSERT_TRUE(users.Create());
    CImageListCtrl &list = users.list;
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    // The structure wants a writable pointer although inserting only reads the text.
    item.pszText = const_cast<wchar_t *>(L"");
    for (int i = 0; i < 2; ++i) {
        item.iItem = i;
        ::SendMessageW(list.m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // The tip is kept under the pair of row 1 and column 5. Deleting row 0 moves that row up to 0,
    // but the key does not follow.
    list.SetCellToolTip(1, 5, L"Bob(bob)");
    ASSERT_TRUE(list.DeleteItem(0));
    // The later row's tip stays under its old key; the owner rebuilds the tips.
    ASSERT_NE(list.GetCellToolTip(1, 5), nullptr);
    EXPECT_EQ(*list.GetCellToolTip(1, 5), L"Bob(bob)");
    ASSERT_TRUE(list.DeleteAllItems());
    // Emptying the list does clear the tips, unlike the deletion of a single row. A null pointer
    // means that the cell has none.
    EXPECT_EQ(list.GetCellToolTip(1, 5), nullptr);
    users.DestroyWindow();
}

// ------------------------------------------------------------------- rich edit and pictures

TEST_F(SidePane, DataObjectGivesCopiesRefusesOleObjectAndDiesWithItsLastReference) {
    // Counts are compared with this starting value, so objects alive elsewhere do not disturb the
    // test.
    const LONG before = CImageDataObject::LiveObjects();
    CImageDataObject *object = CImageDataObject::Create();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(CImageDataObject::LiveObjects(), before + 1);
    // Starts as a non-null value to show that a refused query sets the pointer to null, as COM
    // requires.
    void *ole = reinterpret_cast<void *>(1);
    EXPECT_EQ(object->QueryInterface(IID_IOleObject, &ole), E_NOINTERFACE);
    EXPECT_EQ(ole, nullptr);
    classlib::WindowDC screen(nullptr);
    classlib::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.Get(), 12, 7));
    object->SetBitmap(bitmap.Get());
    STGMEDIUM a{}, b{};
    // Asks for a bitmap handle with the full content; an index of -1 means all of the data.
    FORMATETC format{CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
    ASSERT_EQ(object->GetData(&format, &a), S_OK);
    ASSERT_EQ(object->GetData(&format, &b), S_OK);
    EXPECT_EQ(a.tymed, static_cast<DWORD>(TYMED_GDI));
    // Each call hands out its own copy, different from the other and from the source. The receiver
    // owns it, which is why the test deletes both.
    EXPECT_NE(a.hBitmap, b.hBitmap);
    EXPECT_NE(a.hBitmap, bitmap.Get());
    ::DeleteObject(a.hBitmap);
    BITMAP info{};
    ASSERT_TRUE(::GetObjectW(b.hBitmap, sizeof(info), &info)); // the second copy outlives the first
    EXPECT_EQ(info.bmWidth, 12);
    EXPECT_EQ(info.bmHeight, 7);
    ::DeleteObject(b.hBitmap);
    // Create gives one reference and this makes two, so the releases answer 1 and then 0. After
    // the 0 the object must not be touched, and only the static count can show that it is gone.
    object->AddRef();
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(CImageDataObject::LiveObjects(), before);
}

TEST_F(SidePane, RichEditInsertsDeletesLinksAndTakesPictures) {
    CRoomTxtChatDlg chat(&column);
    ASSERT_TRUE(chat.Create());
    CRichEditCtrlQX &edit = chat.output;
    ASSERT_NE(edit.m_hWnd, nullptr);
    ::SendMessageW(edit.m_hWnd, EM_SETSEL, 0, -1);
    // The insertion replaces the selection, and the line above selected everything.
    edit.InsertTextAtSel(L"hello world");
    ::SendMessageW(edit.m_hWnd, EM_SETSEL, 5, 11);
    // Inserting an empty text deletes the selection: positions 5 to 11 are " world", which leaves
    // "hello".
    edit.InsertTextAtSel(L"");
    EXPECT_EQ(Text(edit.m_hWnd), L"hello");

    // Half of the selection a link: the toggle keeps both halves as they are.
    ::SendMessageW(edit.m_hWnd, EM_SETSEL, 0, 2);
    // The toggle acts on the current selection, here the first two characters, which become a
    // link. The selection is set again before each check so that the check does not depend on what
    // the toggle leaves selected.
    edit.ToggleLinkEffect();
    ::SendMessageW(edit.m_hWnd, EM_SETSEL, 0, 2);
    EXPECT_EQ(edit.IsLinkEffect(), static_cast<DWORD>(CFE_LINK));
    ::SendMessageW(edit.m_hWnd, EM_SETSEL, 0, 5);
    // The selection 0 to 5 is mixed, with two linked characters and three plain ones. The checks
    // below find both parts unchanged.
    edit.ToggleLinkEffect();
    ::SendMessageW(edit.m_hWnd, EM_SETSEL, 0, 2);
    EXPECT_EQ(edit.IsLinkEffect(), static_cast<DWORD>(CFE_LINK));
    ::SendMessageW(edit.m_hWnd, EM_SETSEL, 3, 5);
    EXPECT_EQ(edit.IsLinkEffect(), 0u);

    classlib::ComPtr<IRichEditOle> ole;
    *ole.Receive() = edit.GetRichEditOle();
    ASSERT_TRUE(ole);
    // The control's object count is taken before the insertion, and the check is for one more.
    const LONG objects = ole->GetObjectCount();
    CImageDataObject *picture = CImageDataObject::Create();
    classlib::WindowDC screen(nullptr);
    classlib::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.Get(), 8, 8));
    ::SendMessageW(edit.m_hWnd, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    EXPECT_EQ(picture->InsertBitmap(ole.Get(), bitmap.Get()), S_OK);
    EXPECT_EQ(ole->GetObjectCount(), objects + 1);
    // A failure is returned, not thrown: no rich edit, nothing inserted.
    EXPECT_EQ(picture->InsertBitmap(nullptr, bitmap.Get()), E_POINTER);
    // Gives back the reference from Create. The control's interface is released next, before the
    // window it belongs to is destroyed.
    picture->Release();
    ole.Reset();
    chat.DestroyWindow();
}

// ----------------------------------------------------------------------- participant list

TEST_F(SidePane, VoiceIconFollowsErrorRightsAndThePresenter) {
    // The pane is never created as a window here: the icon key is worked out from the session and
    // the store alone.
    CRoomUserListDlg users(&column);
    // The user sits on channel 4 with index 40. The presenter is named by index, so 40 in the
    // table means this user, and 0xFFFF means nobody.
    S_ROOMUSERINFO &user = AddUser(4, 40, L"Dan");
    session->myChannel = 1;
    session->chiefChannel = 1;
    // A failure is decided first. Without one, the talk right, the presenter's place or a control
    // right by role lets the user speak, and the mute flag then chooses between on and off. With
    // none of the three the icon is the disabled one, whatever the mute flag would say.
    const struct {
        const char *name;
        uint32_t voiceError, talk, muted;
        uint16_t presenter;
        uint32_t policy; // control-right policy bits of word 4
        const wchar_t *key;
    } cases[] = {
        {"microphone failure beats every right", 1, 1, 0, 40, 0, L"Voice_ERR_"},
        {"talk right, speaking", 0, 1, 0, 0xFFFF, 0, L"Voice_ON_"},
        {"talk right, muted", 0, 1, 1, 0xFFFF, 0, L"Voice_OFF_"},
        {"no right, not presenter", 0, 0, 0, 0xFFFF, 0, L"Voice_DIS_"},
        {"no right, presenter", 0, 0, 1, 40, 0, L"Voice_OFF_"},
        {"control right by role", 0, 0, 0, 0xFFFF, 1u << 10, L"Voice_ON_"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        user.voiceError = c.voiceError;
        user.talkRight = c.talk;
        user.micMuted = c.muted;
        // Replaces the class 2 given by AddUser. With class 1, bit 10 of option word 4 grants the
        // control right in the last case.
        user.userClass = 1;
        session->presenter = c.presenter;
        session->confOption.SetU32(4, c.policy);
        EXPECT_EQ(users.GetVoiceIconKey(4), c.key);
    }
    EXPECT_EQ(users.GetVoiceIconKey(9), L""); // no record
}

TEST_F(SidePane, RowsSortBelowTheChiefStablyByJoinTimeOrName) {
    session->roomMaxUsers = 20;
    CRoomUserListDlg users(&column);
    ASSERT_TRUE(users.Create());
    const HWND list = users.list.m_hWnd;
    // The joining order bob 10, Al 20, Cy 30 differs both from the order of adding and from the
    // order by name, so each sort has to move rows.
    const struct {
        uint16_t channel;
        const wchar_t *name;
        uint16_t join;
    } people[] = {{0, L"Zed", 1}, {1, L"Cy", 30}, {2, L"bob", 10}, {3, L"Al", 20}};
    for (const auto &p : people) {
        AddUser(p.channel, static_cast<uint16_t>(100 + p.channel), p.name);
        users.AddUserRow(L"", p.name, p.channel, 0, TRUE, FALSE, 2, p.join);
    }
    // Makes channel 0 the chief, with 0xFFFF for no former chief. Zed then keeps row 0 through
    // every sort below, although his name would come last.
    users.ChangePresiderRow(0, 0xFFFF);
    EXPECT_EQ(ListText(list, 0, CRoomUserListDlg::kColPosition), L"Zed (Chief)");
    const struct {
        int mode;
        const wchar_t *order[3];
    } cases[] = {{CRoomUserListDlg::kByJoinTime, {L"bob", L"Al", L"Cy"}},
                 {CRoomUserListDlg::kByNameAscending, {L"Al", L"bob", L"Cy"}},
                 {CRoomUserListDlg::kByNameDescending, {L"Cy", L"bob", L"Al"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        users.SortRows(c.mode);
        EXPECT_EQ(ListText(list, 0, CRoomUserListDlg::kColName), L"Zed");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ListText(list, i + 1, CRoomUserListDlg::kColName), c.order[i]);
    }
    // The channel and join-time columns carry what commands and the sort read.
    users.SortRows(CRoomUserListDlg::kByJoinTime);
    // After the sort by joining time, row 1 is bob, with channel 2 and time 10.
    EXPECT_EQ(ListText(list, 1, CRoomUserListDlg::kColChannel), L"2");
    EXPECT_EQ(ListText(list, 1, CRoomUserListDlg::kColJoin), L"10");

    // The presenter takes row 1; cleared, the row keeps its plain name and the rows are sorted.
    session->presenter = 103;
    // The session names the presenter by index 103 while this call takes channel 3; both mean Al.
    // He moves above bob, who joined earlier.
    users.MoveSpeakerRow(3);
    EXPECT_EQ(ListText(list, 1, CRoomUserListDlg::kColPosition), L"Al (Presenter)");
    EXPECT_EQ(ListText(list, 2, CRoomUserListDlg::kColName), L"bob");
    session->presenter = 0xFFFF;
    // With no presenter left the last chosen sort applies again: bob with 10 returns to row 1 and
    // Al with 20 to row 2.
    users.MoveSpeakerRow(0xFFFF);
    EXPECT_EQ(ListText(list, 1, CRoomUserListDlg::kColName), L"bob");
    EXPECT_EQ(ListText(list, 2, CRoomUserListDlg::kColPosition), L"Al");
    // Each row's tip is rebuilt under its new place.
    ASSERT_NE(users.list.GetCellToolTip(2, CRoomUserListDlg::kColPosition), nullptr);
    EXPECT_EQ(*users.list.GetCellToolTip(2, CRoomUserListDlg::kColPosition), L"Al");
    // Removes bob by his channel. Zed, Al and Cy remain in rows 0 to 2, so Al's tip moves to row 1
    // and row 3 must have none. A tip left there would mean that the old ones were not cleared
    // before the rebuild.
    users.RemoveUserRow(2);
    ASSERT_NE(users.list.GetCellToolTip(1, CRoomUserListDlg::kColPosition), nullptr);
    EXPECT_EQ(*users.list.GetCellToolTip(1, CRoomUserListDlg::kColPosition), L"Al");
    EXPECT_EQ(users.list.GetCellToolTip(3, CRoomUserListDlg::kColPosition), nullptr);
    users.DestroyWindow();
}

TEST_F(SidePane, FindWrapsAfterTheSelectedRowAndTheTitleFallsBackToTheCount) {
    session->roomMaxUsers = 20;
    session->roomUserCount = 3;
    CRoomUserListDlg users(&column);
    ASSERT_TRUE(users.Create());
    for (const auto &p : {std::pair<uint16_t, const wchar_t *>{0, L"Carl"}, {1, L"Bob"}, {2, L"Mark"}}) {
        AddUser(p.first, p.first, p.second);
        users.AddUserRow(L"", p.second, p.first, 0, TRUE, FALSE, 2, 0);
    }
    const HWND list = users.list.m_hWnd;
    // Searching from -1 gives the first selected row, or -1 for none. After the second find it
    // would still answer 0 if Carl had stayed selected, so it also shows that the former selection
    // is taken away.
    auto selected = [list] {
        return static_cast<int>(
            ::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    };
    // The match ignores case and may lie inside the name: "AR" is found in Carl and Mark but not
    // in Bob. With nothing selected the search begins at row 0.
    EXPECT_TRUE(users.FindNext(L"AR"));
    EXPECT_EQ(selected(), 0); // Carl
    EXPECT_TRUE(users.FindNext(L"AR"));
    EXPECT_EQ(selected(), 2); // Mark
    EXPECT_TRUE(users.FindNext(L"AR"));
    EXPECT_EQ(selected(), 0); // wrapped to Carl
    // An empty text is refused, not treated as a match for every name.
    EXPECT_FALSE(users.FindNext(L""));
    EXPECT_FALSE(users.FindNext(L"zz"));

    // Wide enough: the text and the count; too narrow a header: the count alone.
    const HWND title = ::GetDlgItem(users.m_hWnd, IDC_USERLIST_TITLE);
    ::SetWindowPos(users.m_hWnd, nullptr, 0, 0, 600, 300, SWP_NOZORDER | SWP_NOMOVE);
    ::SetWindowPos(::GetDlgItem(users.m_hWnd, IDC_USERLIST_OPTIONS), nullptr, 500, 0, 0, 0,
                   SWP_NOZORDER | SWP_NOSIZE);
    ::SetWindowPos(::GetDlgItem(users.m_hWnd, IDC_USERLIST_FLOAT), nullptr, 520, 0, 0, 0,
                   SWP_NOZORDER | SWP_NOSIZE);
    ::SetWindowPos(::GetDlgItem(users.m_hWnd, IDC_USERLIST_EXPAND), nullptr, 540, 0, 0, 0,
                   SWP_NOZORDER | SWP_NOSIZE);
    // The title is fitted when this is called, not when the buttons move. With the options button
    // at 500 there is room for the text, and with it at 30 only for the count.
    users.UpdateCountTitle();
    EXPECT_EQ(Text(title), L"Participants (3/20)");
    ::SetWindowPos(::GetDlgItem(users.m_hWnd, IDC_USERLIST_OPTIONS), nullptr, 30, 0, 0, 0,
                   SWP_NOZORDER | SWP_NOSIZE);
    users.UpdateCountTitle();
    EXPECT_EQ(Text(title), L"(3/20)");
    // The pane's own window text keeps the plain name even while the title shows the count alone.
    EXPECT_EQ(Text(users.m_hWnd), L"Participants");
    users.DestroyWindow();
}

TEST_F(SidePane, SwapTargetTreatsAFullStoreAsOccupied) {
    CRoomUserListDlg users(&column);
    session->roomType = 0;
    // The search starts behind the channels that have a video place, by whichever of the two
    // counts is larger. The participant added next occupies exactly that first channel.
    const int start = std::max(session->GetVideoCount(0), session->GetVisibleVideoCount());
    AddUser(static_cast<uint16_t>(start), 1, L"Held");
    // The first channel is held, so the next one is the answer.
    EXPECT_EQ(users.FindSwapTarget(), start + 1);
    // A store of 500 records answers 0xFFFF for every channel: no target, and the search ends.
    for (uint16_t ch = 0; session->roomUsers->Count() < CRoomUserInfo::kChannelSlots; ++ch)
        if (!session->roomUsers->HasChannel(ch))
            AddUser(ch, static_cast<uint16_t>(1000 + ch), L"x");
    // The full store's answer of 0xFFFF is non-zero and counts as occupied, so no channel is left
    // and the search gives -1 instead of running on.
    EXPECT_EQ(users.FindSwapTarget(), -1);
}

TEST_F(SidePane, ADragStartsOutsideTheIconColumnsAndADropTakesAFreeChannel) {
    session->roomMaxUsers = 20;
    session->roomUserCount = 3;
    // Own channel and chief channel are equal, so the local user is the chief and holds the
    // control right through that alone.
    session->myChannel = 0;
    session->chiefChannel = 0;
    session->localUser.userLevel = 2; // the control right only as the chief
    CRoomUserListDlg users(&column);
    ASSERT_TRUE(users.Create());
    ::SetWindowPos(users.list.m_hWnd, nullptr, 0, 0, 280, 200, SWP_NOZORDER | SWP_NOMOVE);
    for (uint16_t ch : {0, 1}) {
        AddUser(ch, ch, ch ? L"Bob" : L"Ann");
        users.AddUserRow(L"", ch ? L"Bob" : L"Ann", ch, 0, TRUE, FALSE, 2, ch);
    }
    // Gives a point three pixels inside the wanted cell of row 1, which is Bob's, in the list's
    // client coordinates as mouse messages carry them.
    auto cellPoint = [&](int column) {
        RECT r{};
        r.top = column;
        r.left = LVIR_BOUNDS;
        ::SendMessageW(users.list.m_hWnd, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
        return MAKELPARAM(r.left + 3, r.top + 3);
    };
    // Hands the message straight to the pane's filter, which sees mouse messages before the list
    // does. The button flag is set only for the press, since at the release the button is already
    // up.
    auto press = [&](UINT message, LPARAM at) {
        MSG msg{users.list.m_hWnd, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0u, at, 0, {}};
        return users.PreTranslateMessage(&msg);
    };
    press(WM_LBUTTONDOWN, cellPoint(CRoomUserListDlg::kColVoice));
    EXPECT_FALSE(session->IsChannelDragging()) << "the voice icon is a command, not a drag";
    // Another chief takes the control right away from the local user. The same press on the same
    // cell starts a drag only after the chief is set back.
    session->chiefChannel = 5;
    press(WM_LBUTTONDOWN, cellPoint(CRoomUserListDlg::kColPosition));
    EXPECT_FALSE(session->IsChannelDragging()) << "only a control-right holder drags";
    session->chiefChannel = 0;
    press(WM_LBUTTONDOWN, cellPoint(CRoomUserListDlg::kColPosition));
    EXPECT_TRUE(session->IsChannelDragging());
    // A video pane's participant (channel 1) dropped on the list: the swap is asked for and
    // source and target are cleared.
    session->SetSwapChannelFrom(1);
    // The release ends the drag, and both swap fields go back to -1, the value for none, so that a
    // later drag does not start with old channels.
    press(WM_LBUTTONUP, cellPoint(CRoomUserListDlg::kColPosition));
    EXPECT_FALSE(session->IsChannelDragging());
    EXPECT_EQ(session->swapFrom, -1);
    EXPECT_EQ(session->swapTo, -1);
    users.DestroyWindow();
}

// ------------------------------------------------------------------------------ room chat

TEST_F(SidePane, ChatGateDropsNoticesByTheRoomsOptions) {
    // No window is created: the lines are gathered in the pane's text first, and that is where the
    // gate shows.
    CRoomTxtChatDlg chat(&column);
    // Kinds 0, 1 and 7 need notices switched on, and kind 7 also needs joins not hidden. Kinds 2,
    // 4, 5 and 6 pass whatever the options say.
    const struct {
        const char *name;
        int kind;
        uint32_t showNotices, hideJoins;
        bool shown;
    } cases[] = {
        {"notice, notices on", 0, 1, 0, true},       {"notice, notices off", 0, 0, 0, false},
        {"error, notices off", 1, 0, 0, false},      {"chat text, notices off", 2, 0, 0, true},
        {"pushed file, notices off", 4, 0, 0, true}, {"statistics, notices off", 5, 0, 0, true},
        {"request, notices off", 6, 0, 0, true},     {"join, notices off", 7, 0, 0, false},
        {"join, joins hidden", 7, 1, 1, false},      {"join, shown", 7, 1, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session->rightFlag12 = c.showNotices;
        // Bit 22 of option word 20 hides the joins.
        session->confOption.SetU32(20, c.hideJoins << 22);
        // Lines add up in this text, so it is emptied for each case; otherwise an earlier line
        // would count as shown.
        chat.chatText.clear();
        chat.AppendChatMessage(c.kind, L"line", L"Ann", 0);
        EXPECT_EQ(!chat.chatText.empty(), c.shown);
    }
}

TEST_F(SidePane, ChatLinesCarryTheirTextAndColourIntoTheOutput) {
    // A chat line without a sender is shown under this name, as "Me > mine" below.
    session->localUser.name = L"Me";
    CRoomTxtChatDlg chat(&column);
    ASSERT_TRUE(chat.Create());
    session->chatColour = {0x12, 0x34, 0x56}; // the own colour, read from "TxtChat_COLOR" at creation
    chat.AppendChatMessage(5, L"\r\nstarted", L"", 0); // the first line loses its leading breaks
    chat.ShowRemoteChatLine(L"hello", L"Cy", RGB(1, 2, 3));
    chat.AppendChatMessage(2, L"mine", L"", 0);
    chat.ShowRemoteChatLine(L"who", L" ", RGB(4, 5, 6)); // an unknown sender's blank name
    // Only an empty name is replaced by the own one. The single blank is kept, which gives two
    // spaces before the sign.
    EXPECT_EQ(chat.chatText, L"started\r\nCy > hello\r\nMe > mine\r\n  > who\r\n");
    const std::wstring shown = Text(chat.OutputField());
    EXPECT_NE(shown.find(L"Cy > hello"), std::wstring::npos);
    // Finds the text in the whole output and selects its first character, because the format query
    // answers for the current selection.
    auto colourAt = [&](const wchar_t *text) {
        FINDTEXTEXW find{};
        find.chrg = {0, -1};
        find.lpstrText = text;
        const LRESULT at =
            ::SendMessageW(chat.OutputField(), EM_FINDTEXTEXW, FR_DOWN, reinterpret_cast<LPARAM>(&find));
        ::SendMessageW(chat.OutputField(), EM_SETSEL, static_cast<WPARAM>(at), at + 1);
        CHARFORMAT2W format{};
        // The size tells the control which version of the structure it is to fill.
        format.cbSize = sizeof(format);
        ::SendMessageW(chat.OutputField(), EM_GETCHARFORMAT, SCF_SELECTION,
                       reinterpret_cast<LPARAM>(&format));
        return format.crTextColor;
    };
    EXPECT_EQ(colourAt(L"Cy >"), RGB(1, 2, 3));
    EXPECT_EQ(colourAt(L"Me >"), RGB(0x12, 0x34, 0x56));
    // The low byte of a colour value is red. The line was appended with colour 0, so this kind of
    // message takes a fixed colour and not the one passed in.
    EXPECT_EQ(colourAt(L"started"), static_cast<COLORREF>(0x000000FF));
    chat.DestroyWindow();
}

TEST_F(SidePane, LineThousandAndOneRemovesTheOldestTwoHundredAndMovesTheLinks) {
    CRoomTxtChatDlg chat(&column);
    ASSERT_TRUE(chat.Create());
    for (int i = 1; i <= 1000; ++i)
        chat.AppendChatMessage(5, L"l" + std::to_wstring(i), L"", 0);
    const HWND out = chat.OutputField();
    // Line numbers count from 0. After 1000 lines, each with its break, index 1000 is the empty
    // line at the end; a missing line would give -1.
    EXPECT_EQ(::SendMessageW(out, EM_LINEINDEX, 1000, 0) > 0, true);
    // Index 200 is the line "l201", the first one to survive. Its start is also the number of
    // characters that will be removed.
    const LRESULT line200 = ::SendMessageW(out, EM_LINEINDEX, 200, 0);
    // The permit link lies 10 to 12 characters into the surviving text, and the deny link at 5 to
    // 7 lies in the part to be removed.
    chat.AddPresenterRequest(static_cast<uint32_t>(line200 + 10), static_cast<uint32_t>(line200 + 12), 5, 7,
                             9);
    chat.AppendChatMessage(5, L"l1001", L"", 0);
    const std::wstring text = Text(out);
    // A reverse search limited to position 0 tests whether the text begins with this line.
    EXPECT_EQ(text.rfind(L"l201", 0), 0u) << "the first line left is line 201";
    EXPECT_NE(text.find(L"l1001"), std::wstring::npos);
    // The kept text is trimmed together with the control, so both begin with the same line.
    EXPECT_EQ(chat.chatText.rfind(L"l201\r\n", 0), 0u);
    ASSERT_EQ(chat.presenterRequests.size(), 1u);
    // Link positions count from the start of the output, so they fall by the length removed, from
    // line200 + 10 to 10. Unmoved, they would point at other text.
    EXPECT_EQ(chat.presenterRequests[0].permitStart, 10u);
    EXPECT_EQ(chat.presenterRequests[0].permitEnd, 12u);
    EXPECT_TRUE(chat.presenterRequests[0].voided) << "its deny link was in the removed lines";
    chat.DestroyWindow();
}

TEST_F(SidePane, EnterSendsTypedTextButNotThePlaceholderNorForAnObserver) {
    session->localUser.name = L"Me";
    // With this level and another chief, the right to type comes only from the open chat.
    session->localUser.userLevel = 2; // a role without the control right
    session->myChannel = 2;
    session->chiefChannel = 5;
    session->chatForAll = 1;
    CRoomTxtChatDlg chat(&column);
    ASSERT_TRUE(chat.Create());
    const HWND input = chat.InputField();
    EXPECT_EQ(chat.inputState, CRoomTxtChatDlg::kMayType);
    EXPECT_EQ(Text(input), session->LoadText(L"IDS_ENABLE_CHAT"));
    // The key is posted and not sent, because Enter is handled while the message loop routes it to
    // the pane; a message sent directly would pass the loop by. The condition is never true, so
    // the loop runs to its limit each time.
    auto enter = [&] {
        ::PostMessageW(input, WM_KEYDOWN, VK_RETURN, 1);
        ::PostMessageW(input, WM_NULL, 0, 0);
        testsupport::PumpRoutedUntil([] { return false; }, 50);
    };
    enter();
    EXPECT_EQ(chat.chatText, L"") << "the placeholder is not sent";
    EXPECT_EQ(Text(input), session->LoadText(L"IDS_ENABLE_CHAT"));
    ::SetWindowTextW(input, L"hello");
    enter();
    // The own line is shown at once under the own name, and the input is emptied after it.
    EXPECT_EQ(chat.chatText, L"Me > hello\r\n");
    EXPECT_EQ(Text(input), L"");
    enter();
    EXPECT_EQ(chat.chatText, L"Me > hello\r\n") << "an empty input sends nothing";
    // A slash command stays local and shows nothing while the commands are not built.
    ::SetWindowTextW(input, L"/jq 4");
    enter();
    EXPECT_EQ(chat.chatText, L"Me > hello\r\n");

    // Input states by rights: closed chat, then an observer.
    session->chatForAll = 0;
    chat.RefreshChatPermission();
    // Closing the chat changes three things together: the state, the read-only style and the text
    // shown in the input.
    EXPECT_EQ(chat.inputState, CRoomTxtChatDlg::kMayNotType);
    EXPECT_TRUE(::GetWindowLongPtrW(input, GWL_STYLE) & ES_READONLY);
    EXPECT_EQ(Text(input), session->LoadText(L"IDS_DISABLE_CHAT"));
    session->chatForAll = 1;
    // Level 4 may not type although the chat is open again.
    session->localUser.userLevel = 4;
    chat.RefreshChatPermission();
    EXPECT_EQ(chat.inputState, CRoomTxtChatDlg::kMayNotType);
    // The text is passed in directly, past the locked input. The chat text checked below stays as
    // it was, so sending tests the right itself and does not rely on the read-only field.
    chat.SendChatText(L"hi");
    EXPECT_FALSE(CRoomTxtChatDlg::IsChatCommand(L"/state"));
    EXPECT_EQ(chat.chatText, L"Me > hello\r\n");
    chat.DestroyWindow();
}

TEST_F(SidePane, SlashCommandsAreRecognisedByWholeWordOrPrefix) {
    // Some commands match by their beginning and without regard to case, so "/JQx" and
    // "/bitrate9000" count with no blank after the word. A leading slash is not enough: "/sendsize
    // 1x2" is ordinary text.
    const struct {
        const wchar_t *text;
        bool command;
    } cases[] = {
        {L"/state", true},     {L"/STATE", true},         {L"/states", false}, {L"/jq", true},
        {L"/JQx", true},       {L"/colorful", true},      {L"/wmv 3", true},   {L"/codec 3,0", true},
        {L"/dsprofile", true}, {L"/sendsize 1x2", false}, {L"hello", false},   {L"/bitrate9000", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // The answer is a BOOL, so it is turned into a plain truth value before it is compared.
        EXPECT_EQ(CRoomTxtChatDlg::IsChatCommand(c.text) != FALSE, c.command);
    }
}

} // namespace
