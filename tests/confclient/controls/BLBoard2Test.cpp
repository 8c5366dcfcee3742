// CBLBoard2 through the real container against the stand-in whiteboard control under Wine.
#include "ControlsFixture.h"
#include "board/BLBoard2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using classlib::DispArg;
using controlstest::ControlsFixture;

namespace {
// Gives the text the journal shows for a pointer argument, which has the integer type of the
// pointer's own width: i8 in a 64-bit build, i4 in a 32-bit one. Addresses differ from run to run,
// so the expected lines are put together at run time from the same variable that is passed to the
// call. The number is signed, so a 32-bit address from 0x80000000 up reads as negative.
std::wstring Addr(const void *p) {
#ifdef _WIN64
    return L"i8 " + std::to_wstring(reinterpret_cast<LONG_PTR>(p));
#else
    return L"i4 " + std::to_wstring(reinterpret_cast<LONG_PTR>(p));
#endif
}

// Records every event with its arguments as one line, and the thread it arrived on.
class Recorder : public CBLBoard2Events {
public:
    // Kept in order of arrival. The tests compare the whole list, so a missing, extra or reordered
    // event fails as much as a wrong argument does. A test with several phases clears it between
    // them.
    std::vector<std::wstring> lines;
    // Overwritten by each Add, so it tells the thread of the latest event, not of the ones before
    // it.
    DWORD thread = 0;
    std::wstring text = L"Page label";
    // A copy of the latest agenda record, made so that a test can look into its fields after the
    // handler has returned.
    std::vector<unsigned char> lastRecord;

    void Add(const std::wstring &line) {
        lines.push_back(line);
        thread = ::GetCurrentThreadId();
    }
    // The parameter is wide enough for BOOL, short, long and LONG_PTR, and widening keeps the
    // sign: a short of -3 is recorded as "-3".
    static std::wstring N(long long v) { return std::to_wstring(v); }

    // The length counts bytes and the text is made of two-byte units, hence the halving: 8 bytes
    // give the four units of "data". Passing the count to the string keeps zero units inside the
    // data, which the records built by SentPageLine contain.
    void OnBoardSendData(long length, const void *data) override {
        Add(L"1 " + N(length) + L" " + std::wstring(static_cast<const wchar_t *>(data), length / 2));
    }
    void OnBoardUploadComplete() override { Add(L"3"); }
    void OnBoardError(short code) override { Add(L"4 " + N(code)); }
    void OnBoardTransferStart(BOOL download) override { Add(L"5 " + N(download)); }
    void OnBoardTransferEnd() override { Add(L"6"); }
    void OnBoardTransferSize(long total) override { Add(L"7 " + N(total)); }
    void OnBoardTransferFile(long index, long count) override { Add(L"8 " + N(index) + L" " + N(count)); }
    void OnBoardTransferProgress(long done) override { Add(L"9 " + N(done)); }
    // Reads 208 bytes from the address, so the control must hand over a record at least that long.
    // The text at offset 16 is read up to its terminator.
    void OnBoardAgendaItems(short mode, const void *item) override {
        const auto *r = static_cast<const unsigned char *>(item);
        lastRecord.assign(r, r + 208);
        Add(L"10 " + N(mode) + L" " + reinterpret_cast<const wchar_t *>(r + 16));
    }
    void OnBoardAgendaItemDeleted(long index) override { Add(L"11 " + N(index)); }
    void OnBoardPageChanged(long page) override { Add(L"12 " + N(page)); }
    void OnBoardModeChanged(const std::wstring &t, short mode) override { Add(L"13 " + t + L" " + N(mode)); }
    // The room offered is recorded first, then the answer is written before the handler returns,
    // because the control reads its buffer as soon as the event is over. Fill cuts a text that is
    // too long: "Page label" in 4 units becomes "Page".
    void OnBoardGetText(const std::wstring &key, const classlib::EventTextBuffer &buffer) override {
        Add(L"14 " + key + L" " + N(buffer.Units()));
        buffer.Fill(text);
    }
    void OnBoardGetEbookPageText(long index, const classlib::EventTextBuffer &buffer) override {
        Add(L"15 " + N(index));
        buffer.Fill(L"7");
    }
    void OnBoardEbookListItem(short list, short add, const std::wstring &t) override {
        Add(L"16 " + N(list) + L" " + N(add) + L" " + t);
    }
    void OnBoardEbookPosition(const std::wstring &title, long level, long step, long page) override {
        Add(L"17 " + title + L" " + N(level) + L" " + N(step) + L" " + N(page));
    }
    void OnBoardPrintScroll(BOOL range, long value) override { Add(L"18 " + N(range) + L" " + N(value)); }
    void OnBoardPrintViewOpen(short status) override { Add(L"20 " + N(status)); }
    void OnBoardPrintState(BOOL converting, long a, long b, long c, long d, BOOL e, short f) override {
        Add(L"19 " + N(converting) + L" " + N(a) + L" " + N(b) + L" " + N(c) + L" " + N(d) + L" " + N(e) +
            L" " + N(f));
    }
    void OnBoardReserved21(long v) override { Add(L"21 " + N(v)); }
    // Two texts are read from the one record, the item's key at offset 8 and its new name at
    // offset 72, so renaming p_002_1 to Intro gives "22 p_002_1 Intro".
    void OnBoardItemRenamed(const void *record) override {
        const auto *r = static_cast<const unsigned char *>(record);
        Add(L"22 " + std::wstring(reinterpret_cast<const wchar_t *>(r + 8)) + L" " +
            reinterpret_cast<const wchar_t *>(r + 72));
    }
    void OnBoardZoomChanged(BOOL flag, short zoom, short value) override {
        Add(L"23 " + N(flag) + L" " + N(zoom) + L" " + N(value));
    }
    void OnBoardToolChanged(short tool) override { Add(L"24 " + N(tool)); }
    void OnBoardShowControls(BOOL a, BOOL b) override { Add(L"25 " + N(a) + L" " + N(b)); }
    void OnBoardKeyDown(long key) override { Add(L"26 " + N(key)); }
    void OnBoardToolButtonClick(HWND button) override { Add(L"27 " + N(reinterpret_cast<LONG_PTR>(button))); }
};

// Puts a live control into the fixture's dialog before each test and binds the recorder to it, so
// a test can call the board and read what came back at once.
class BoardTest : public ControlsFixture {
protected:
    void SetUp() override {
        // The dialog has to exist before the board, which takes it as its parent. A RECT holds
        // edges, not sizes, so the control is 400 wide and 300 high.
        ControlsFixture::SetUp();
        ASSERT_TRUE(board.Create(Dialog(), RECT{10, 20, 410, 320}, 1023, &events));
    }
    void TearDown() override {
        // The board goes before its parent dialog, the reverse of SetUp. This also runs after
        // tests that have already destroyed the control, so DestroyControl must accept a board
        // that has none.
        board.DestroyControl();
        ControlsFixture::TearDown();
    }
    // Members die in reverse order, the recorder before the board. That does no harm because
    // TearDown has ended the control by then and no event can follow.
    CBLBoard2 board;
    Recorder events;
};
} // namespace

// Checks the mapping from C++ method to dispatch call row by row. The journal line holds the
// dispatch id, "get" or "put" for a property, and then the typed arguments in the order of the C++
// parameters. A changed id, argument type or argument order shows up as a different line.
TEST_F(BoardTest, EveryMethodReachesTheControlWithItsDispatchIdAndArguments) {
    testsupport::TempFolder folder;
    folder.Touch(L"agenda.ppt");
    const std::wstring doc = folder.File(L"agenda.ppt");
    // The rows hold references to these locals and their expected lines hold the addresses, so
    // call and expectation must use the same variable.
    const unsigned char packet[4] = {1, 2, 3, 4};
    long viewResult = 0;
    COPYDATASTRUCT job = {4134, 0, nullptr};
    unsigned char record[32] = {};
    struct Row {
        // The call is stored rather than made while the table is built, so that the journal can be
        // emptied right before it.
        const char *name;
        std::function<void()> call;
        std::wstring line;
    };
    // The rows run in this order on one control. Shutdown is not the last of them, and the two
    // calls after it must still arrive. Values written in hexadecimal appear in decimal: 0x1234 as
    // 4660 and 0xD08C19 as 13667353. The second SetViewRect row shows that a null result pointer
    // still travels as a reference argument instead of being left out.
    const Row rows[] = {
        {"OpenSource", [&] { board.OpenSource(L"about:blank", 1, 1); },
         L"1: bstr \"about:blank\", i2 1, i2 1"},
        {"SetReadOnly", [&] { board.SetReadOnly(TRUE); }, L"2: bool 1"},
        {"OnBrowserDocumentComplete", [&] { board.OnBrowserDocumentComplete(nullptr, L"http://x/"); },
         L"3: dispatch null, ref bstr \"http://x/\""},
        {"SetPresentationMode", [&] { board.SetPresentationMode(FALSE); }, L"5: bool 0"},
        {"OnBrowserNavigateComplete", [&] { board.OnBrowserNavigateComplete(nullptr, L"about:blank"); },
         L"6: dispatch null, ref bstr \"about:blank\""},
        {"ReceiveData", [&] { board.ReceiveData(4, packet); }, L"7: i4 4, " + Addr(packet)},
        {"SetOptions", [&] { board.SetOptions(0x1234); }, L"8: i4 4660"},
        {"GetMode", [&] { board.GetMode(); }, L"9 get:"},
        {"SetMode", [&] { board.SetMode(5); }, L"9 put: i2 5"},
        {"SetConfCode", [&] { board.SetConfCode(L"C-17"); }, L"10: bstr \"C-17\""},
        {"Initialize", [&] { board.Initialize(packet, Dialog(), 1, L"Velmora"); },
         L"11: " + Addr(packet) + L", " + Addr(Dialog()) + L", i4 1, bstr \"Velmora\""},
        {"SetUnicodeRecord", [&] { board.SetUnicodeRecord(TRUE); }, L"13: bool 1"},
        {"HasContent", [&] { board.HasContent(); }, L"14:"},
        {"GetSnapshot", [&] { board.GetSnapshot(record); }, L"15: " + Addr(record)},
        {"GetSnapshotState", [&] { board.GetSnapshotState(); }, L"16:"},
        {"Reset", [&] { board.Reset(); }, L"17:"},
        {"OnDataSent", [&] { board.OnDataSent(packet); }, L"18: " + Addr(packet)},
        {"SetPptSlideShow", [&] { board.SetPptSlideShow(FALSE); }, L"19: bool 0"},
        {"Save", [&] { board.Save(); }, L"20:"},
        {"Print", [&] { board.Print(); }, L"21:"},
        {"SetTool", [&] { board.SetTool(2); }, L"22: i2 2"},
        {"EraseAll", [&] { board.EraseAll(); }, L"23:"},
        {"SetZoom", [&] { board.SetZoom(8192); }, L"24: i2 8192"},
        {"ShowFontDialog", [&] { board.ShowFontDialog(); }, L"25:"},
        {"SetPenColor", [&] { board.SetPenColor(0xD08C19); }, L"26: i4 13667353"},
        {"SetPenWidth", [&] { board.SetPenWidth(3); }, L"27: i2 3"},
        {"SetHighlighter", [&] { board.SetHighlighter(TRUE); }, L"28: bool 1"},
        {"CancelTransfer", [&] { board.CancelTransfer(); }, L"29:"},
        {"CreateSubView", [&] { board.CreateSubView(1, 9, 36, 300, 200, Dialog()); },
         L"30: i2 1, i4 9, i4 36, i4 300, i4 200, " + Addr(Dialog())},
        {"ResizeSubView", [&] { board.ResizeSubView(0, 320, 240); }, L"31: i2 0, i4 320, i4 240"},
        {"ShowSubViewPage", [&] { board.ShowSubViewPage(3); }, L"32: i2 3"},
        {"GoToPage", [&] { board.GoToPage(7); }, L"33: i4 7"},
        {"DeleteSelectedItems", [&] { board.DeleteSelectedItems(); }, L"34:"},
        {"SetLaserPointer", [&] { board.SetLaserPointer(FALSE); }, L"35: bool 0"},
        {"SetViewRect", [&] { board.SetViewRect(&viewResult, 6, 61, 600, 400, 0x80, 0); },
         L"36: ref i4 set, i4 6, i4 61, i4 600, i4 400, i4 128, i2 0"},
        {"SetViewRect null", [&] { board.SetViewRect(nullptr, 6, 61, 600, 400, 0x80, 0); },
         L"36: ref i4 null, i4 6, i4 61, i4 600, i4 400, i4 128, i2 0"},
        {"AddQueuedName", [&] { board.AddQueuedName(0, L"a.doc"); }, L"37: i4 0, bstr \"a.doc\""},
        {"EbookReset", [&] { board.EbookReset(); }, L"38:"},
        {"EbookMovePage", [&] { board.EbookMovePage(3, 0); }, L"39: i2 3, i4 0"},
        {"EbookSelect", [&] { board.EbookSelect(1, 2, L"Level 3"); }, L"40: i2 1, i4 2, bstr \"Level 3\""},
        {"GetEbookTitle", [&] { board.GetEbookTitle(L"Book - part"); }, L"41: bstr \"Book - part\""},
        {"CopyLobbyAgenda", [&] { board.CopyLobbyAgenda(L"C1", L""); }, L"42: bstr \"C1\", bstr \"\""},
        {"OpenPrintJob", [&] { board.OpenPrintJob(&job); }, L"43: " + Addr(&job)},
        {"OpenEbook", [&] { board.OpenEbook(L"Book", 1, 2, 3); }, L"44: bstr \"Book\", i4 1, i4 2, i4 3"},
        {"EndPrintView", [&] { board.EndPrintView(TRUE); }, L"45: bool 1"},
        {"DeletePrinted", [&] { board.DeletePrinted(FALSE); }, L"46: bool 0"},
        {"SetEditPreview", [&] { board.SetEditPreview(TRUE); }, L"47: bool 1"},
        {"PrintGoPage", [&] { board.PrintGoPage(0, 12); }, L"48: i2 0, i2 12"},
        {"MoveAgendaItems", [&] { board.MoveAgendaItems(L"p_001_1", record, 8); },
         L"49: bstr \"p_001_1\", " + Addr(record) + L", i4 8"},
        {"RenameAgendaItem", [&] { board.RenameAgendaItem(L"p_001_1", record); },
         L"50: bstr \"p_001_1\", " + Addr(record)},
        {"SetActiveView", [&] { board.SetActiveView(TRUE); }, L"51: bool 1"},
        {"SetWindowActive", [&] { board.SetWindowActive(FALSE); }, L"52: bool 0"},
        {"Shutdown", [&] { board.Shutdown(); }, L"53:"},
        {"RotatePrinted", [&] { board.RotatePrinted(3025, 90); }, L"54: ui2 3025, i2 90"},
        {"SetHwpAutomation", [&] { board.SetHwpAutomation(3); }, L"55: i4 3"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ClearJournal(board);
        row.call();
        // The whole journal is compared, so a method that makes a second call on the control fails
        // here too.
        EXPECT_EQ(Journal(board), row.line + L"\n");
    }
}

TEST_F(BoardTest, ResultsComeBackTypedAndRecordsAreReadDuringTheCall) {
    testsupport::TempFolder folder;
    folder.Touch(L"agenda.ppt");
    // The failing open comes first, because the two checks after it need a board that has not
    // shown a document yet.
    EXPECT_EQ(board.OpenSource(folder.File(L"missing.ppt"), 3, 1), 0);
    EXPECT_FALSE(board.HasContent());
    EXPECT_EQ(board.GetSnapshotState(), 0);
    EXPECT_EQ(board.OpenSource(folder.File(L"agenda.ppt"), 3, 1), 1);
    EXPECT_TRUE(board.HasContent());
    // Pages count from zero, so 1 is the second page and 2 is already past the end. The refused
    // move leaves the page as it was, which is why the snapshot below still reports page 1.
    EXPECT_TRUE(board.GoToPage(1));
    EXPECT_FALSE(board.GoToPage(2)); // the document has two pages
    EXPECT_EQ(board.GetSnapshotState(), 4);
    // The call passes an address without a length, so the caller has to provide enough room for
    // what the control writes.
    unsigned char snapshot[4] = {};
    EXPECT_TRUE(board.GetSnapshot(snapshot));
    EXPECT_EQ(snapshot[0], 2); // two pages, the second shown
    EXPECT_EQ(snapshot[2], 1);

    board.SetMode(5);
    EXPECT_EQ(board.GetMode(), 5);
    // The part before " - " comes back as the title.
    EXPECT_EQ(board.GetEbookTitle(L"History - Level 1"), L"History");
    // Both outcomes must pass through the typed result: 150 is taken and 301 is refused. Larger
    // numbers are not refused for their size alone, as 4096 raises a zoom event in the event test.
    EXPECT_TRUE(board.SetZoom(150));
    EXPECT_FALSE(board.SetZoom(301));
    // Starts at 0 so that the 1 found afterwards can have come only from the control.
    long viewResult = 0;
    board.SetViewRect(&viewResult, 6, 61, 600, 400, 0x40, 0);
    EXPECT_EQ(viewResult, 1); // the control wrote through the reference

    // A printed job is handed as the COPYDATASTRUCT of its 1012-byte record.
    std::vector<unsigned char> jobRecord(1012, 0);
    COPYDATASTRUCT job = {4134, static_cast<DWORD>(jobRecord.size()), jobRecord.data()};
    EXPECT_TRUE(board.OpenPrintJob(&job));
    // Nothing but the declared size changes, from 1012 to 1000, so the refusal must come from the
    // size check and not from the contents.
    job.cbData = 1000;
    EXPECT_FALSE(board.OpenPrintJob(&job));
    EXPECT_TRUE(board.CopyLobbyAgenda(L"C1", folder.File(L"agenda.ppt")));
    EXPECT_FALSE(board.CopyLobbyAgenda(L"C1", folder.File(L"missing.ppt")));
}

// The line of the board data (event 1) the stand-in sends after showing a page: its 8-byte
// record read as four UTF-16 units ("PG", the packet number, the page, 0).
std::wstring SentPageLine(wchar_t packet, wchar_t page) {
    // Built from a list of units and not from a C string, because the page may be 0 and the last
    // unit is 0: a C string would end at the first of them. On a little-endian machine 0x4750 lies
    // in memory as the bytes 50 47, the letters P and G.
    return L"1 8 " + std::wstring{static_cast<wchar_t>(0x4750), packet, page, L'\0'};
}

TEST_F(BoardTest, EventsArriveTypedOnTheUserInterfaceThread) {
    testsupport::TempFolder folder;
    folder.Touch(L"agenda.ppt");
    // The events are fired while the call is still running, so they can be compared directly after
    // it without pumping messages.
    ASSERT_EQ(board.OpenSource(folder.File(L"agenda.ppt"), 3, 1), 1);
    // Opening runs through the transfer first: start, total size, file 1 of 1, progress and
    // completion. Two agenda items follow, one for each page, then the change to page 0 and the
    // data packet for that page.
    const std::vector<std::wstring> opened = {L"5 0",          L"7 0",  L"8 1 1",
                                              L"9 0",          L"3",    L"10 0 p_001_1",
                                              L"10 0 p_002_1", L"12 0", SentPageLine(1, 0)};
    EXPECT_EQ(events.lines, opened);
    EXPECT_EQ(events.thread, ::GetCurrentThreadId());
    // The record is that of p_002_1, whose event came last. Offset 144 holds the file name without
    // its folder.
    EXPECT_EQ(events.lastRecord[9], 2); // the second page of the document group
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t *>(events.lastRecord.data() + 144)), L"agenda.ppt");

    // Renaming hands a 72-byte record by address; the event points at the renamed item.
    events.lines.clear();
    unsigned char rename[72] = {};
    // Twelve bytes are the five letters of Intro and the terminator, at two bytes each.
    std::memcpy(rename, L"Intro", 12);
    board.RenameAgendaItem(L"p_002_1", rename);
    // Gives two events, the page change and a data packet. The packet number continues from the
    // one sent on opening, so it is 2 here.
    board.GoToPage(0);
    board.DeleteSelectedItems();
    board.SetTool(6);
    board.SetZoom(4096);
    EXPECT_EQ(events.lines, (std::vector<std::wstring>{L"22 p_002_1 Intro", L"12 0", SentPageLine(2, 0),
                                                       L"11 0", L"24 6", L"23 0 4096 100"}));

    // Every other event, fired by the control with its arguments.
    events.lines.clear();
    // The event below gives 8 as the length, which covers the four letters and leaves out the
    // terminator.
    const wchar_t sent[] = L"data";
    EXPECT_TRUE(Fire(board, 1, {DispArg::Long(8), DispArg::Address(sent)}));
    Fire(board, 4, {DispArg::Short(-3)});
    Fire(board, 5, {DispArg::Bool(TRUE)});
    Fire(board, 6, {});
    Fire(board, 13, {DispArg::String(L"web"), DispArg::Short(1)});
    Fire(board, 16, {DispArg::Short(3), DispArg::Short(1), DispArg::String(L"page 4")});
    Fire(board, 17, {DispArg::String(L"Book"), DispArg::Long(1), DispArg::Long(2), DispArg::Long(3)});
    Fire(board, 18, {DispArg::Bool(TRUE), DispArg::Long(40)});
    // The four numbers differ from one another, so two swapped arguments would change the recorded
    // line.
    Fire(board, 19,
         {DispArg::Bool(TRUE), DispArg::Long(1), DispArg::Long(2), DispArg::Long(3), DispArg::Long(4),
          DispArg::Bool(FALSE), DispArg::Short(1)});
    Fire(board, 20, {DispArg::Short(0)});
    Fire(board, 21, {DispArg::Long(9)});
    Fire(board, 25, {DispArg::Bool(TRUE), DispArg::Bool(FALSE)});
    Fire(board, 26, {DispArg::Long(116)});
    Fire(board, 27, {DispArg::Address(Dialog())});
    Fire(board, 2, {}); // not bound: nothing arrives
    const std::vector<std::wstring> fired = {L"1 8 data",
                                             L"4 -3",
                                             L"5 1",
                                             L"6",
                                             L"13 web 1",
                                             L"16 3 1 page 4",
                                             L"17 Book 1 2 3",
                                             L"18 1 40",
                                             L"19 1 1 2 3 4 0 1",
                                             L"20 0",
                                             L"21 9",
                                             L"25 1 0",
                                             L"26 116",
                                             L"27 " + std::to_wstring(reinterpret_cast<LONG_PTR>(Dialog()))};
    EXPECT_EQ(events.lines, fired);
}

TEST_F(BoardTest, TextEventsFillTheControlsBufferWithinItsLength) {
    // Acts as the control does when it needs a text: it fires the event with a buffer of the given
    // length and returns what the handler left in it.
    EXPECT_EQ(AskText(board, 14, DispArg::String(L"IDS_BOARD_PAGE"), 64), L"Page label");
    EXPECT_EQ(events.lines.back(), L"14 IDS_BOARD_PAGE 64");
    // Four units give four letters, so the length counts text alone and no place in it is set
    // aside for a terminator.
    EXPECT_EQ(AskText(board, 14, DispArg::String(L"IDS_BOARD_PAGE"), 4), L"Page"); // cut to the buffer
    // A negative index is passed on like any other: the answer 7 can come only from the handler.
    EXPECT_EQ(AskText(board, 15, DispArg::Long(-1), 8), L"7");
}

TEST_F(BoardTest, MalformedEventsAreLoggedAndDropped) {
    // Fire still reports success, so the control does not learn that its event was dropped. The
    // log is where it shows.
    EXPECT_TRUE(Fire(board, 12, {DispArg::String(L"not a page")}));
    EXPECT_TRUE(Fire(board, 8, {DispArg::Long(1)}));                         // one argument short
    EXPECT_TRUE(Fire(board, 14, {DispArg::String(L"K"), DispArg::Long(0)})); // no buffer to fill
    // The largest short is 32767. Cutting 70000 to 16 bits would pass tool 4464 to the handler, so
    // the event is dropped instead.
    EXPECT_TRUE(Fire(board, 24, {DispArg::Long(70000)}));                    // no short
    EXPECT_TRUE(events.lines.empty());
    // The log counts arguments from 1, so "argument 2" of event 14 is the missing buffer, not the
    // key.
    const std::string log = LogText();
    EXPECT_NE(log.find("[CBLBoard2] event 12 (PageChanged) dropped: argument 1 is not of the expected type"),
              std::string::npos);
    EXPECT_NE(log.find("[CBLBoard2] event 8 (TransferFile) dropped: 1 arguments where 2 were expected"),
              std::string::npos);
    EXPECT_NE(log.find("[CBLBoard2] event 14 (GetText) dropped: argument 2"), std::string::npos);
    EXPECT_NE(log.find("[CBLBoard2] event 24 (ToolChanged) dropped: argument 1"), std::string::npos);
}

TEST_F(BoardTest, DestroyingTheHostDialogReleasesTheControl) {
    EXPECT_EQ(LiveObjects(L"BLBoardU.ocx"), 1);
    // Taken now because the control's window can no longer be asked for once the control is
    // released.
    const HWND own = board.GetControlWindow();
    ASSERT_NE(own, nullptr);
    // There are two windows below the dialog: the host window, which carries the control id, and
    // inside it the control's own.
    EXPECT_EQ(::GetParent(own), board.m_hWnd);
    EXPECT_EQ(::GetDlgCtrlID(board.m_hWnd), 1023);
    RECT r = {};
    // Moves the host window alone. The control's window has to be resized by the container.
    board.MoveWindow(0, 0, 200, 150);
    ::GetClientRect(own, &r);
    EXPECT_EQ(r.right, 200); // the control follows its host window
    EXPECT_EQ(r.bottom, 150);

    // The dialog is destroyed without a call to DestroyControl, so the board must notice the end
    // of its window, release the control and clear its handle by itself.
    DestroyDialog();
    EXPECT_EQ(board.m_hWnd, nullptr);
    EXPECT_FALSE(::IsWindow(own));
    EXPECT_EQ(LiveObjects(L"BLBoardU.ocx"), 0);
    EXPECT_FALSE(board.GoToPage(0)); // a released control answers failure values
}

TEST_F(BoardTest, ACallTheControlRefusesIsLoggedAndAnswersTheFailureValue) {
    // Id 33 is GoToPage, which takes a number, so the string is a type mismatch (0x80020005). The
    // 7 is neither TRUE nor FALSE and so proves that the caller's failure value is returned.
    EXPECT_EQ(board.CallBool(33, {DispArg::String(L"first")}, 7), 7);
    // The control has no member 99, which gives the code for an unknown member (0x80020003).
    EXPECT_EQ(board.CallShort(99, {}, -1), -1);
    const std::string log = LogText();
    EXPECT_NE(log.find("[ERROR]    [CBLBoard2] call of dispatch id 33 failed: 0x80020005"),
              std::string::npos);
    EXPECT_NE(log.find("[ERROR]    [CBLBoard2] call of dispatch id 99 failed: 0x80020003"),
              std::string::npos);
}

TEST_F(BoardTest, AnEventFromAnotherThreadIsDroppedAndLogged) {
    EXPECT_FALSE(board.CallBool(0x6004, {DispArg::Long(12)}));
    EXPECT_TRUE(events.lines.empty());
    EXPECT_NE(LogText().find("[ERROR]    [CBLBoard2] event 12 fired from another thread was dropped"),
              std::string::npos);
}

namespace {
// A host that closes the board from inside one of its events.
class ClosingHost : public CBLBoard2Events {
public:
    explicit ClosingHost(CBLBoard2 &board) : board(board) {}
    // Counts first, then destroys the control while that control is still inside its own call.
    void OnBoardPageChanged(long) override {
        ++pages;
        board.DestroyControl();
    }
    // Only a reference, so the board must outlive this host. In the test it does, being a member
    // of the fixture.
    CBLBoard2 &board;
    int pages = 0;
};
} // namespace

// OpenSource fires the page event before it returns, so the control is destroyed with two calls on
// the stack: the event and the open. Both have to unwind without using what the handler has
// released.
TEST_F(BoardTest, AHandlerMayDestroyTheControlThatFiredTheEvent) {
    ClosingHost closing(board);
    // Takes the place of the recorder on a control that is already running. The control is gone
    // before this local host is, so no event can reach it afterwards.
    board.SetEvents(&closing);
    // The page event closes the board during the call; the call in flight still answers.
    EXPECT_EQ(board.OpenSource(L"", 7, 1), 1);
    EXPECT_EQ(closing.pages, 1);
    EXPECT_FALSE(board.HasControl());
    EXPECT_EQ(board.m_hWnd, nullptr);
    // References held for the interrupted call must have been given back as well, or the object
    // would still count as alive.
    EXPECT_EQ(LiveObjects(L"BLBoardU.ocx"), 0);
}

// Uses the plain dialog, because its test has to create the board itself.
class BoardPlacementTest : public ControlsFixture {};

TEST_F(BoardPlacementTest, TheControlTakesThePlaceOfTheTemplatesPlaceholder) {
    // Stands before the placeholder, as the control with id 1024 stands after it, so the position
    // in the tab order can be checked from both sides.
    const HWND before = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_TABSTOP, 0, 0, 10, 10, Dialog(),
                                          reinterpret_cast<HMENU>(1020), nullptr, nullptr);
    // Here the numbers are position and size, so the edges expected below are 5, 6, 105 and 86.
    const HWND placeholder =
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 6, 100, 80, Dialog(),
                          reinterpret_cast<HMENU>(1023), nullptr, nullptr);
    ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_TABSTOP, 0, 0, 10, 10, Dialog(),
                      reinterpret_cast<HMENU>(1024), nullptr, nullptr);
    CBLBoard2 board;
    ASSERT_TRUE(board.CreateInPlaceOf(Dialog(), 1023, nullptr));
    // The placeholder must be gone, because the board takes over its id and GetDlgItem could not
    // tell two children with one id apart.
    EXPECT_FALSE(::IsWindow(placeholder));
    EXPECT_EQ(::GetDlgItem(Dialog(), 1023), board.m_hWnd);
    // The window rectangle comes in screen coordinates. Mapping it as two points turns both
    // corners into dialog coordinates, in which the placeholder was created.
    RECT r = {};
    ::GetWindowRect(board.m_hWnd, &r);
    ::MapWindowPoints(nullptr, Dialog(), reinterpret_cast<POINT *>(&r), 2);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right, 105);
    EXPECT_EQ(r.bottom, 86);
    EXPECT_TRUE(::GetWindowLongPtrW(board.m_hWnd, GWL_STYLE) & WS_VISIBLE);
    // The next sibling is the next window in the Z order, which the dialog also follows for the
    // Tab key.
    EXPECT_EQ(::GetWindow(before, GW_HWNDNEXT), board.m_hWnd); // same place in the tab order
    EXPECT_EQ(::GetWindow(board.m_hWnd, GW_HWNDNEXT), ::GetDlgItem(Dialog(), 1024));

    CBLBoard2 second;
    // No child has the id 1099, so there is no place to take. The call fails and logs the id.
    EXPECT_FALSE(second.CreateInPlaceOf(Dialog(), 1099, nullptr));
    EXPECT_NE(LogText().find("[CBLBoard2] no placeholder 1099 for a control in the dialog"),
              std::string::npos);
}

// Needs no board from the fixture, because its test first takes the registration away.
class BoardMissingTest : public ControlsFixture {};

// Creation fails in two ways, with the class not registered and with a registration that points to
// no file. After either, the board must behave like a closed one: calls return their failure
// values and nothing crashes.
TEST_F(BoardMissingTest, AMissingOrBrokenControlIsLoggedAndEveryCallFails) {
    ASSERT_TRUE(RegisterStandin(L"BLBoardU.ocx", false));
    CBLBoard2 missing;
    EXPECT_FALSE(missing.Create(Dialog(), RECT{0, 0, 100, 100}, 1023, nullptr));

    // Registered, but its file is gone.
    const std::wstring key = L"CLSID\\{63707562-9E5A-488F-B180-C454D8926548}\\InprocServer32";
    HKEY raw = nullptr;
    ASSERT_EQ(
        ::RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &raw, nullptr),
        ERROR_SUCCESS);
    // An array rather than a pointer, so that sizeof gives the length in bytes including the
    // terminator, which a REG_SZ value should contain.
    const wchar_t gone[] = L"C:\\nowhere\\BLBoardU.ocx";
    ::RegSetValueExW(raw, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(gone), sizeof(gone));
    ::RegCloseKey(raw);
    CBLBoard2 broken;
    EXPECT_FALSE(broken.Create(Dialog(), RECT{0, 0, 100, 100}, 1023, nullptr));
    EXPECT_EQ(broken.m_hWnd, nullptr); // nothing is left behind
    // Puts the real registration back for the tests that follow. The two boards stay without a
    // control, as creation is not tried again.
    ASSERT_TRUE(RegisterStandin(L"BLBoardU.ocx", true));

    for (CBLBoard2 *board : {&missing, &broken}) {
        EXPECT_EQ(board->OpenSource(L"x", 3, 1), 0);
        EXPECT_FALSE(board->GoToPage(0));
        EXPECT_EQ(board->GetMode(), 0);
        EXPECT_EQ(board->GetEbookTitle(L"a"), L"");
        // This call and the next return nothing, so coming back from them is the whole check, here
        // with a null result pointer as well.
        board->SetViewRect(nullptr, 0, 0, 1, 1, 0, 0);
        board->Shutdown();
    }
    const std::string log = LogText();
    // 0x80040154 is the code for a class that is not registered, which is the first board's
    // failure.
    EXPECT_NE(
        log.find(
            "[ERROR]    [CBLBoard2] control {63707562-9E5A-488F-B180-C454D8926548} could not be created: "
            "0x80040154"),
        std::string::npos);
    // The second search starts one character past the first hit, so it can succeed only on another
    // line. It looks for the message alone and leaves the second board's error code open.
    const size_t first = log.find("could not be created");
    EXPECT_NE(log.find("could not be created", first + 1), std::string::npos); // the broken one too
}
