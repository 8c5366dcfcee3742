// The room chat's push line and received-file links in Wine's rich edit, fed by the room control
// window: progress reports from its estimator, the cancel link cancelling the running push on the
// in-process server, and completed receives becoming links in the hundred slots.
#include "ConnectedRoomFixture.h"

#include "people/RoomTxtChatDlg.h"
#include "net/wire/WireBytes.h"

#include "classlib/ComPtr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using roomtest::ConnectedRoomFixture;

class PushLineTest : public ConnectedRoomFixture {
protected:
    void SetUp() override {
        ConnectedRoomFixture::SetUp();
        CreateRoom();
        ASSERT_TRUE(session->LoadLayoutIni());
        session->roomType = 1;
        session->inRoom = 1;
        save = std::make_unique<testsupport::TempFolder>();
        session->savePath = save->Path();
        chat = std::make_unique<CRoomTxtChatDlg>(&session->host);
        ASSERT_TRUE(chat->Create());
        session->txtChat = chat.get();
        chat->showReceivedFile = [this](const std::wstring &path) { shown.push_back(path); };
        chat->AppendChatMessage(kChatPlain, L"hello", L"", 0);
    }
    void TearDown() override {
        session->txtChat = nullptr;
        if (chat)
            chat->DestroyWindow();
        chat.reset();
        ConnectedRoomFixture::TearDown();
    }
    // The progress report as the estimator posts it.
    void Report(int percent, const wchar_t *caption) {
        ctrl->OnPushProgress(static_cast<WPARAM>(percent),
                             reinterpret_cast<LPARAM>(new std::wstring(caption)));
    }
    // A left-button click on the output's link at the range, as the rich edit reports it.
    void Click(const CHARRANGE &range) {
        ENLINK link{};
        link.nmhdr.hwndFrom = chat->OutputField();
        link.nmhdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(chat->OutputField()));
        link.nmhdr.code = EN_LINK;
        link.msg = WM_LBUTTONDOWN;
        link.chrg = range;
        ::SendMessageW(chat->m_hWnd, WM_NOTIFY, link.nmhdr.idFrom, reinterpret_cast<LPARAM>(&link));
    }
    LONG Pictures() {
        classlib::ComPtr<IRichEditOle> ole;
        *ole.Receive() = chat->output.GetRichEditOle();
        return ole ? ole->GetObjectCount() : -1;
    }
    std::wstring OutputText() {
        const HWND out = chat->OutputField();
        GETTEXTLENGTHEX length{GTL_NUMCHARS, 1200};
        std::wstring text(static_cast<size_t>(
                              ::SendMessageW(out, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0)) +
                              1,
                          L'\0');
        TEXTRANGEW range{{0, -1}, text.data()};
        text.resize(
            static_cast<size_t>(::SendMessageW(out, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range))));
        return text;
    }
    bool ReceiveFile(const std::wstring &offered) {
        if (!ctrl->BeginReceivePushedFile(offered, 2, 5))
            return false;
        ctrl->OnPushedFileData(5, reinterpret_cast<const BYTE *>("ok"), 2);
        const bool ended = ctrl->pushReceive.ended != FALSE;
        const std::wstring path = ctrl->pushReceive.path;
        ctrl->FinishPush();
        paths.push_back(path);
        return ended;
    }
    std::unique_ptr<testsupport::TempFolder> save;
    std::unique_ptr<CRoomTxtChatDlg> chat;
    std::vector<std::wstring> shown;
    std::vector<std::wstring> paths;
};

// The sender's line from 0 to 100 percent: the spacer, the bar and the caption are drawn in place
// (three pictures however many reports), the cancel link is written once and is no link at the end.
TEST_F(PushLineTest, ProgressFromZeroToHundredLeavesOneLineAndNoLiveCancelLink) {
    ctrl->pushSending = TRUE;
    const std::wstring cancel = session->LoadText(L"IDS_MSG_CANCEL");
    ASSERT_FALSE(cancel.empty());
    Report(0, L"10 s left");
    const uint32_t caption = chat->progressPos;
    ASSERT_NE(caption, CRoomTxtChatDlg::kNoProgressLine);
    EXPECT_EQ(Pictures(), 3);
    EXPECT_TRUE(chat->IsLinkAt(chat->FindLastOccurrence(cancel)));
    const size_t length = OutputText().size();
    for (int percent : {30, 60, 99}) {
        Report(percent, L"2 s left");
        EXPECT_EQ(chat->progressPos, caption) << percent;
        EXPECT_EQ(Pictures(), 3) << percent;
        EXPECT_EQ(OutputText().size(), length) << percent;
    }
    Report(100, L"");
    EXPECT_EQ(chat->progressPos, CRoomTxtChatDlg::kNoProgressLine);
    EXPECT_FALSE(chat->cancelLinkShown);
    EXPECT_EQ(Pictures(), 3);
    const std::wstring text = OutputText();
    EXPECT_EQ(text.find(cancel), text.rfind(cancel)) << "one cancel text";
    EXPECT_FALSE(chat->IsLinkAt(chat->FindLastOccurrence(cancel)));
    // The end notice follows as a line of its own.
    EXPECT_NE(chat->chatText.find(session->LoadText(L"IDS_MSG_PUSHRECV_END")), std::wstring::npos);

    // A receiver's line has no cancel link; a new push opens a new line.
    ctrl->pushSending = FALSE;
    Report(40, L"5 s left");
    EXPECT_EQ(Pictures(), 6);
    EXPECT_EQ(OutputText().rfind(cancel), text.rfind(cancel));
}

// The bar: a black frame, the done share filled from the left edge below the top line, white
// beyond it.
TEST_F(PushLineTest, BarPictureFillsItsShare) {
    struct Row {
        int percent;
        int x, y;
        COLORREF colour;
    } rows[] = {{50, 0, 2, 0x00FFFF93},     {50, 5, 8, 0x00FFFF93},        {50, 100, 2, RGB(255, 255, 255)},
                {50, 100, 0, RGB(0, 0, 0)}, {0, 2, 2, RGB(255, 255, 255)}, {100, 128, 2, 0x00FFFF93}};
    for (const Row &row : rows) {
        classlib::UniqueBitmap bar = chat->MakePushBarBitmap(row.percent, 130, 17);
        ASSERT_TRUE(bar);
        classlib::UniqueDC dc(::CreateCompatibleDC(nullptr));
        classlib::SelectGuard use(dc.Get(), bar.Get());
        EXPECT_EQ(::GetPixel(dc.Get(), row.x, row.y), row.colour)
            << row.percent << "% at " << row.x << "," << row.y;
    }
}

// The cancel link cancels the running push on the server once (522) and leaves only the
// cancelled caption, at the end of the line before.
TEST_F(PushLineTest, CancelLinkCancelsThePushOnce) {
    Connect(2, 3);
    session->myChannel = 2;
    const std::wstring path = folder->File(L"big.bin");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, std::string(40000, 'x')));
    // No sent-notice reaches the window: the thread waits with its first chunk in flight.
    ASSERT_TRUE(ctrl->StartFilePush(path));
    ASSERT_TRUE(PumpUntil([&] { return server.CountOf(wire::CMD_CONF_FILEPUSH_DATA) == 1; }, 5000));
    Report(3, L"20 s left");
    const std::wstring cancel = session->LoadText(L"IDS_MSG_CANCEL");
    const CHARRANGE link = chat->FindLastOccurrence(cancel);
    ASSERT_TRUE(chat->IsLinkAt(link));
    const std::wstring before = OutputText();
    const size_t lineStart = before.rfind(L'\r', static_cast<size_t>(chat->progressPos));
    Click(link);
    Click(chat->FindLastOccurrence(cancel));
    standin::ServerPacket withdrawn;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_FILEPUSH_CANCEL, 5000, &withdrawn));
    EXPECT_EQ(withdrawn.body, (std::vector<uint8_t>{2, 0}));
    ASSERT_TRUE(PumpUntil([&] { return ctrl->pushBusy == FALSE; }, 5000));
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_FILEPUSH_CANCEL), 1u);
    EXPECT_EQ(chat->progressPos, CRoomTxtChatDlg::kNoProgressLine);
    EXPECT_EQ(Pictures(), 1) << "the cancelled caption alone";
    const std::wstring after = OutputText();
    EXPECT_EQ(after.substr(0, lineStart), before.substr(0, lineStart));
    EXPECT_EQ(after.size(), before.size() - 5);
    EXPECT_FALSE(chat->IsLinkAt(chat->FindLastOccurrence(cancel)));
}

// Completed receives become links kept in the slots; a click shows the file's folder; after the
// wrap the reused slot's old path is no link and only slots below the next index are searched.
TEST_F(PushLineTest, ReceivedFilesAreLinksUntilTheirSlotIsReused) {
    ASSERT_TRUE(ReceiveFile(L"first.txt"));
    const CHARRANGE first = chat->FindLastOccurrence(paths[0]);
    ASSERT_TRUE(chat->IsLinkAt(first));
    Click(first);
    EXPECT_EQ(shown, std::vector<std::wstring>{paths[0]});
    // A click on a text of no slot shows nothing.
    shown.clear();
    chat->AppendChatMessage(kChatPlain, save->File(L"other.txt"), L"", 0);
    Click(chat->FindLastOccurrence(save->File(L"other.txt")));
    EXPECT_TRUE(shown.empty());

    for (int i = 1; i < 100; ++i)
        ASSERT_TRUE(ReceiveFile(L"e.txt"));
    EXPECT_EQ(ctrl->pushSlotIndex, 0);
    EXPECT_TRUE(chat->IsLinkAt(chat->FindLastOccurrence(paths[1])));
    // The 101st takes slot 0: the first file's link goes, and a click on it shows nothing.
    ASSERT_TRUE(ReceiveFile(L"last.txt"));
    EXPECT_FALSE(chat->IsLinkAt(first));
    EXPECT_EQ(chat->receivedPaths[0], paths[100]);
    Click(first);
    // Slot 1 still holds the second file and its link is live, but only slot 0 is in use.
    Click(chat->FindLastOccurrence(paths[1]));
    EXPECT_TRUE(shown.empty());
    Click(chat->FindLastOccurrence(paths[100]));
    EXPECT_EQ(shown, std::vector<std::wstring>{paths[100]});
}

// A path over 259 characters is shown but gets no link and no slot.
TEST_F(PushLineTest, OverlongPathGetsNoLink) {
    const std::wstring path = L"C:\\" + std::wstring(260, L'a') + L".txt";
    chat->AppendChatMessage(kChatNotice, path, L"", 0);
    chat->LinkReceivedFile(path, 0, FALSE);
    EXPECT_FALSE(chat->IsLinkAt(chat->FindLastOccurrence(path)));
    EXPECT_TRUE(chat->receivedPaths[0].empty());
    EXPECT_NE(LogText().find("no link"), std::string::npos);
}

} // namespace
