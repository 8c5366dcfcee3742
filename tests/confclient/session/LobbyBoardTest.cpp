#include "WebPageWindow.h"

#include "session/ConfClientDlg.h"
#include "shell/CopyDataCodes.h"

#include <gtest/gtest.h>

#include <vector>

using testsupport::WebPageWindow;

namespace {
// The main dialog without its window: the lobby board has no control, so every board call
// fails as a board that could not be created does. Boxes are recorded instead of shown.
class BoxRecordingDlg : public CConfClientDlg {
public:
    void ShowMessageModeless(int, const std::wstring &text, WORD, HWND, WORD, WORD) override {
        boxes.push_back(text);
    }
    std::vector<std::wstring> boxes;
};
} // namespace

TEST(LobbyBoard, ABoardErrorIsShownOnceAndTheRequesterHearsTheFailure) {
    BoxRecordingDlg dialog;
    IConfDlg::ParseTextTable(dialog.textTable, L"[IDMS]\nBOARD_UNSUPPORT=Unsupported file\n"
                                               L"BOARD_COPYFAIL_AGENDA=The agenda could not be copied\n");
    WebPageWindow page;
    dialog.sessionStarted = 1;
    dialog.agendaRequester = page.Handle();
    dialog.agendaUploading = 1;

    dialog.OnBoardError(1);
    dialog.CopyLobbyAgenda(L"C-1", L"C:\\agenda.ppt"); // the board refuses the copy
    page.Pump(50);
    ASSERT_EQ(dialog.boxes.size(), 1u);
    EXPECT_EQ(dialog.boxes[0], L"Unsupported file");
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, ToWeb_ConfOpenFailed), 2u);
    EXPECT_EQ(page.Notices()[0].value, 117);
    EXPECT_EQ(dialog.agendaUploading, 0u);

    // The next refused copy, with no board error before it, shows the copy's own text.
    dialog.CopyLobbyAgenda(L"C-1", L"C:\\agenda.ppt");
    ASSERT_EQ(dialog.boxes.size(), 2u);
    EXPECT_EQ(dialog.boxes[1], L"The agenda could not be copied");

    // Codes without a text show an empty box.
    dialog.OnBoardError(7);
    EXPECT_EQ(dialog.boxes.back(), L"");
}

TEST(LobbyBoard, UploadNoticesAndBoardTexts) {
    BoxRecordingDlg dialog;
    IConfDlg::ParseTextTable(dialog.textTable, L"[IDS]\nBOARD_SAVE=Save the page\n");
    WebPageWindow page;
    dialog.sessionStarted = 1;
    dialog.agendaRequester = page.Handle();
    dialog.OnBoardUploadComplete();
    dialog.OnBoardTransferEnd();
    page.Pump(50);
    ASSERT_EQ(page.Notices().size(), 2u);
    EXPECT_EQ(page.Notices()[0].code, 301u);
    EXPECT_EQ(page.Notices()[0].value, 1);
    EXPECT_EQ(page.Notices()[1].value, 0);
    EXPECT_EQ(dialog.BoardText(L"IDS_BOARD_SAVE"), L"Save the page");
    EXPECT_EQ(dialog.BoardText(L""), L"");
}
