#include "TestSupport.h"
#include "classlib/Dialog.h"
#include "classlib/Format.h"
#include "classlib/Unique.h"
#include "classlib/WinApp.h"

#include <vector>

#include <gtest/gtest.h>

using namespace classlib;

TEST(Format, PercentSTakesWideStringsAndWidthsPad) {
    EXPECT_EQ(Format(L"[%s] %d %8s|", L"wide", 42, L"ab"), L"[wide] 42       ab|");
    EXPECT_EQ(Format(L"%s\\%s_%04d%02d%02d.log", L"C:\\p\\Log", L"Velmora", 2026, 1, 5),
              L"C:\\p\\Log\\Velmora_20260105.log");
    const std::wstring longText(5000, L'x');
    EXPECT_EQ(Format(L"%s!", longText.c_str()).size(), 5001u);
}

namespace {
std::wstring Cut(size_t units, const wchar_t *format, ...) {
    std::wstring buffer(units, L'?');
    va_list args;
    va_start(args, format);
    const size_t n = FormatInto(buffer.data(), units, format, args);
    va_end(args);
    return buffer.substr(0, n);
}
} // namespace

TEST(Format, FormatIntoCutsAndAlwaysTerminates) {
    EXPECT_EQ(Cut(6, L"%s", L"abcdefgh"), L"abcde");
    EXPECT_EQ(Cut(6, L"%s", L"abc"), L"abc");
    EXPECT_EQ(Cut(6, L"%s", L"abcde"), L"abcde"); // exactly fills the buffer less its terminator
}

TEST(Unique, ClosesOnceAndKeepsTheLastError) {
    HANDLE raw = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(raw, nullptr);
    {
        UniqueHandle owner(raw);
        ::SetLastError(ERROR_FILE_NOT_FOUND);
    }
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    DWORD flags = 0;
    EXPECT_FALSE(::GetHandleInformation(raw, &flags)); // closed by the owner

    UniqueHandle a(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const HANDLE inner = a.Get();
    UniqueHandle b(std::move(a));
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(b.Get(), inner);
    UniqueFindHandle none;
    EXPECT_FALSE(none.IsValid()); // INVALID_HANDLE_VALUE is "no handle" for find handles
}

namespace {
// A modal dialog from the stand-in library's template that counts what its loop shows it.
class ProbeDialog : public CDialog {
public:
    ProbeDialog() : CDialog(102) {}
    BOOL OnInitDialog() override {
        initialised = true;
        ::PostMessageW(m_hWnd, WM_APP + 1, 0, 0);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG *msg) override {
        if (msg->message == WM_APP + 1) {
            ++preTranslated;
            ::PostMessageW(m_hWnd, WM_APP + 2, 0, 0);
            return TRUE; // consumed: never dispatched
        }
        return FALSE;
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override {
        if (message == WM_APP + 1)
            ++dispatchedFirst;
        if (message == WM_APP + 2) {
            EndDialog(77);
            result = 0;
            return true;
        }
        return CDialog::OnMessage(message, wParam, lParam, result);
    }
    void PostNcDestroy() override { destroyed = true; }

    bool initialised = false;
    bool destroyed = false;
    int preTranslated = 0;
    int dispatchedFirst = 0;
};
} // namespace

TEST(Dialog, ModalLoopRunsPreTranslateAndEndsWithTheResult) {
    UniqueModule library(::LoadLibraryW((testsupport::BinFolder() + L"\\Dialex_Eng.dll").c_str()));
    ASSERT_TRUE(library);
    AfxSetResourceHandle(library.Get());
    ProbeDialog dialog;
    EXPECT_EQ(dialog.DoModal(), 77);
    AfxSetResourceHandle(nullptr);
    EXPECT_TRUE(dialog.initialised);
    EXPECT_EQ(dialog.preTranslated, 1);
    EXPECT_EQ(dialog.dispatchedFirst, 0);
    EXPECT_TRUE(dialog.destroyed);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST(Dialog, MissingTemplateFailsModalRun) {
    AfxSetResourceHandle(nullptr); // the test program has no templates
    CDialog dialog(102);
    EXPECT_EQ(dialog.DoModal(), -1);
}

namespace {
constexpr UINT kTemplateWithEdit = 499; // an input box (1502) among buttons
constexpr int kInput = 1502;
constexpr UINT kFinish = WM_APP + 9;

// A modeless dialog that records the commands its keyboard interface gives it.
class KeyedDialog : public CDialog {
public:
    KeyedDialog() : CDialog(kTemplateWithEdit) {}
    void OnOK() override { commands.push_back(IDOK); }
    void OnCancel() override { commands.push_back(IDCANCEL); }
    std::vector<int> commands;
};

// The program's main window: runs the loop modally, sees what the other windows leave, and
// ends once every queued key (and the characters they made) has been handled.
class MainWindow : public CDialog {
public:
    MainWindow() : CDialog(kTemplateWithEdit) {}
    BOOL PreTranslateMessage(MSG *msg) override {
        if (msg->message == WM_KEYDOWN)
            seen.push_back({msg->hwnd, msg->wParam});
        return CDialog::PreTranslateMessage(msg);
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override {
        if (message == kFinish) {
            // Characters made from the keys were queued behind this message: one more round.
            if (wParam == 0)
                ::PostMessageW(m_hWnd, kFinish, 1, 0);
            else
                EndDialog(1);
            result = 0;
            return true;
        }
        return CDialog::OnMessage(message, wParam, lParam, result);
    }
    std::vector<std::pair<HWND, WPARAM>> seen;
};

void PostKey(HWND window, WPARAM key) {
    const UINT scan = ::MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    ::PostMessageW(window, WM_KEYDOWN, key, 1 | static_cast<LPARAM>(scan) << 16);
}
} // namespace

TEST(MessageRouting, EveryWindowGetsItsKeysFirstAndTheMainWindowWhatIsLeft) {
    UniqueModule library(::LoadLibraryW((testsupport::BinFolder() + L"\\Dialex_Eng.dll").c_str()));
    ASSERT_TRUE(library);
    // The template's spin button is a common control.
    UniqueModule controls(::LoadLibraryW(L"comctl32.dll"));
    AfxSetResourceHandle(library.Get());
    CWinApp app;
    MainWindow mainWnd;
    app.m_pMainWnd = &mainWnd;

    KeyedDialog dialog;
    ASSERT_TRUE(dialog.Create());
    const HWND input = ::GetDlgItem(dialog.m_hWnd, kInput);
    ASSERT_NE(input, nullptr);
    ::ShowWindow(dialog.m_hWnd, SW_SHOW);
    ::SetFocus(input);
    // A plain window without a window object: its keys reach the main window last.
    UniqueWindow plain(
        ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));

    for (const WPARAM key : {WPARAM{'A'}, WPARAM{VK_SPACE}, WPARAM{'B'}})
        PostKey(input, key);
    PostKey(input, VK_RETURN); // the default command: OK
    PostKey(input, VK_ESCAPE); // Cancel
    PostKey(input, VK_TAB);    // the focus leaves the input box
    PostKey(plain.Get(), VK_SPACE);
    ::PostMessageW(nullptr, WM_NULL, 0, 0); // a thread message has no window to walk
    // The main window posts its own end once it exists.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        if (CWinApp *a = AfxGetApp(); a && a->m_pMainWnd && a->m_pMainWnd->m_hWnd)
            ::PostMessageW(a->m_pMainWnd->m_hWnd, kFinish, 0, 0);
    });
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(mainWnd.DoModal(), 1);

    wchar_t text[32] = {};
    ::GetWindowTextW(input, text, 32);
    EXPECT_STREQ(text, L"a b");
    EXPECT_EQ(dialog.commands, (std::vector<int>{IDOK, IDCANCEL}));
    EXPECT_NE(::GetFocus(), input);
    EXPECT_TRUE(::IsChild(dialog.m_hWnd, ::GetFocus()));
    // The dialog took every key of its own; the main window saw only the plain window's.
    ASSERT_EQ(mainWnd.seen.size(), 1u);
    EXPECT_EQ(mainWnd.seen[0].first, plain.Get());
    EXPECT_EQ(mainWnd.seen[0].second, static_cast<WPARAM>(VK_SPACE));
    dialog.DestroyWindow();
    app.m_pMainWnd = nullptr;
    AfxSetResourceHandle(nullptr);
}
