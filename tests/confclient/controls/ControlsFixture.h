// Shared fixture of the control tests: OLE on the test thread, the stand-in controls registered
// from the build's bin folder, a hidden dialog window to host them, the stand-ins' test hooks
// (journal, fired events, live objects) and the client log captured into a temporary folder.
#pragma once

#include "TestSupport.h"
#include "classlib/ControlHost.h"
#include "shell/ClientLog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace controlstest {

// The stand-ins' test dispatch ids (see standins/common/StandinControl.h).
enum : DISPID { kJournalText = 0x6000, kClearJournal = 0x6001, kFireEvent = 0x6002, kAskText = 0x6003 };

class ControlsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A hidden top-level dialog window ("#32770") that hosts the controls.
    HWND Dialog() const { return dialog; }
    void DestroyDialog();

    static std::wstring Journal(classlib::CControlHost &host);
    static void ClearJournal(classlib::CControlHost &host);
    // Lets the control fire event id with the given arguments.
    static BOOL Fire(classlib::CControlHost &host, DISPID id, std::initializer_list<classlib::DispArg> args);
    static std::wstring AskText(classlib::CControlHost &host, DISPID id, const classlib::DispArg &arg,
                                long units);
    // Live control objects of a loaded stand-in module, -1 when it is not loaded.
    static long LiveObjects(const wchar_t *module);
    static bool RegisterStandin(const wchar_t *file, bool on);
    // Pumps messages until the condition holds or the time runs out.
    static bool PumpUntil(const std::function<bool()> &condition, DWORD timeoutMs);

    // Stops the captured log and answers what it wrote.
    std::string LogText();

private:
    HRESULT oleResult = E_FAIL;
    HWND dialog = nullptr;
    std::unique_ptr<testsupport::TempFolder> logFolder;
    std::unique_ptr<ClientLog> log;
};

} // namespace controlstest
