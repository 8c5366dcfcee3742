#include "TestSupport.h"
#include "classlib/Dialog.h"
#include "classlib/Format.h"
#include "classlib/Unique.h"
#include "classlib/WinApp.h"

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
