// Shared by the participant and the video window tests: the stand-in language library as the
// resource module (templates and texts), OLE and the common controls on the test thread, and a
// session with the library's texts whose modal boxes are recorded instead of shown.
#pragma once

#include "session/IConfDlg.h"

#include "classlib/Unique.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace neighbourtest {

class NeighbourEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

class NeighbourSession : public IConfDlg {
public:
    NeighbourSession();
    ~NeighbourSession() override;
    void InitLobbyBoard() override {}
    int ShowMessageModal(const std::wstring &text, WORD, WORD, int, HWND) override {
        modalTexts.push_back(text);
        return 1;
    }
    // A lobby user as the server lists it.
    void AddLobbyUserRecord(WORD userIndex, const std::wstring &id, const std::wstring &name);

    std::vector<std::wstring> modalTexts;
    classlib::UniqueWindow window;
    classlib::CDialog host{0};
};

// Runs this thread's pending messages.
void Pump();
std::wstring WindowText(HWND window);
std::wstring ItemText(HWND dialog, int id);
// The text of a list view cell.
std::wstring ListText(HWND list, int row, int column);

} // namespace neighbourtest
