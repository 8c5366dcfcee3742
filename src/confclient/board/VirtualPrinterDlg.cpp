#include "VirtualPrinterDlg.h"

#include "classlib/Format.h"
#include "net/RegistryHelpers.h"
#include "session/IConfDlg.h"
#include "shell/LoginText.h"

CVirtualPrinterDlg::CVirtualPrinterDlg(classlib::CWnd *owner) : CDialog(kTemplate, owner) {
    if (g_pConfDlg)
        appKey = classlib::Format(L"Software\\BrenloSoft\\%s", g_pConfDlg->appName.c_str());
}

void CVirtualPrinterDlg::ClampToWorkArea(RECT &rect, const RECT &work) {
    const LONG width =
        rect.right - rect.left < work.right - work.left ? rect.right - rect.left : work.right - work.left;
    const LONG height =
        rect.bottom - rect.top < work.bottom - work.top ? rect.bottom - rect.top : work.bottom - work.top;
    LONG left = rect.left < work.left ? work.left : rect.left;
    LONG top = rect.top < work.top ? work.top : rect.top;
    if (left + width > work.right)
        left = work.right - width;
    if (top + height > work.bottom)
        top = work.bottom - height;
    rect = {left, top, left + width, top + height};
}

BOOL CVirtualPrinterDlg::LoadWindowRect(RECT *rect) {
    if (!rect)
        return FALSE;
    const std::wstring text = ReadRegString(HKEY_CURRENT_USER, appKey.c_str(), L"BoardOpen_PreviewPos", L"");
    const std::vector<std::wstring> f = SplitFields(text, L',');
    if (f.size() != 4)
        return FALSE;
    RECT stored = {_wtoi(f[0].c_str()), _wtoi(f[1].c_str()), _wtoi(f[2].c_str()), _wtoi(f[3].c_str())};
    if (stored.right <= stored.left || stored.bottom <= stored.top)
        return FALSE;
    RECT work = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ClampToWorkArea(stored, work);
    *rect = stored;
    return TRUE;
}

void CVirtualPrinterDlg::SetPageScroll(BOOL range, long value) {
    scrollRange = range;
    scrollValue = value;
}

void CVirtualPrinterDlg::UpdateDocPageLabel(long p, long ps, long d, long ds, BOOL, short) {
    page = p;
    pages = ps;
    document = d;
    documents = ds;
    if (m_hWnd)
        ::SetWindowTextW(m_hWnd, classlib::Format(L"%ld / %ld", p, ps).c_str());
}
