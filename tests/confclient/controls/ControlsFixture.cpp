#include "ControlsFixture.h"

#include <gtest/gtest.h>

#include <ole2.h>

#include <vector>

namespace controlstest {

namespace {
// The third field is the weekday, so this is Thursday, 17 December 2026. LogText has that date in
// its file name, so the two must change together.
SYSTEMTIME FixedClock() {
    return SYSTEMTIME{2026, 12, 4, 17, 2, 0, 0, 0};
}
} // namespace

void ControlsFixture::SetUp() {
    oleResult = ::OleInitialize(nullptr);
    ASSERT_TRUE(SUCCEEDED(oleResult));
    ASSERT_TRUE(RegisterStandin(L"BLBoardU.ocx", true));
    ASSERT_TRUE(RegisterStandin(L"BLVideoU.ocx", true));
    logFolder = std::make_unique<testsupport::TempFolder>();
    log = std::make_unique<ClientLog>(logFolder->Path(), &FixedClock);
    ASSERT_TRUE(log->Start(L"controls", L"INFO|ERROR|DEBUG"));
    g_pClientLog = log.get();
    dialog = ::CreateWindowExW(0, L"#32770", L"control host", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 800, 600,
                               nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(dialog, nullptr);
}

// Runs even when an assertion ended SetUp early, hence the checks on what was reached. The window
// goes while OLE is still initialised.
void ControlsFixture::TearDown() {
    DestroyDialog();
    if (log) {
        g_pClientLog = nullptr;
        log->Stop();
    }
    if (SUCCEEDED(oleResult))
        ::OleUninitialize();
}

void ControlsFixture::DestroyDialog() {
    if (dialog)
        ::DestroyWindow(dialog);
    dialog = nullptr;
}

// Ends logging for the rest of the test, because the log is stopped before its file is read. A
// second call just reads the file again.
std::string ControlsFixture::LogText() {
    if (log) {
        g_pClientLog = nullptr;
        log->Stop();
        log.reset();
    }
    return testsupport::ReadFileBytes(logFolder->File(L"Log\\controls_20261217.log"));
}

std::wstring ControlsFixture::Journal(classlib::CControlHost &host) {
    return host.CallString(kJournalText);
}

void ControlsFixture::ClearJournal(classlib::CControlHost &host) {
    host.CallVoid(kClearJournal);
}

BOOL ControlsFixture::Fire(classlib::CControlHost &host, DISPID id,
                           std::initializer_list<classlib::DispArg> args) {
    // The event id goes first, then the event's own arguments.
    std::vector<classlib::DispArg> all;
    all.push_back(classlib::DispArg::Long(id));
    for (const auto &a : args)
        all.push_back(a);
    classlib::Variant result;
    if (FAILED(host.Invoke(kFireEvent, DISPATCH_METHOD, all.data(), all.size(), &result)))
        return FALSE;
    // FALSE also stands for a failed call or a result with no boolean value.
    return classlib::DispValue(result.Get()).AsBool().value_or(FALSE);
}

std::wstring ControlsFixture::AskText(classlib::CControlHost &host, DISPID id, const classlib::DispArg &arg,
                                      long units) {
    return host.CallString(kAskText, {classlib::DispArg::Long(id), arg, classlib::DispArg::Long(units)});
}

long ControlsFixture::LiveObjects(const wchar_t *module) {
    const HMODULE m = ::GetModuleHandleW(module);
    if (!m)
        return -1;
    using Count = LONG(STDAPICALLTYPE *)();
    const auto count =
        reinterpret_cast<Count>(reinterpret_cast<void *>(::GetProcAddress(m, "StandinLiveObjects")));
    // A loaded module that lacks the export gives -1 too.
    return count ? count() : -1;
}

bool ControlsFixture::RegisterStandin(const wchar_t *file, bool on) {
    return testsupport::RegisterControlLibrary(testsupport::BinFolder() + L"\\" + file, on);
}

bool ControlsFixture::PumpUntil(const std::function<bool()> &condition, DWORD timeoutMs) {
    return testsupport::PumpUntil(condition, timeoutMs);
}

} // namespace controlstest
