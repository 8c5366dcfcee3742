/*
 * Keeps the camera, size and crossbar lists and a live preview in step with the wizard's settings.
 * A new camera or size goes through OpenCamera, which refills the lists, opens the preview and
 * reports the outcome to the wizard; a new crossbar input is switched on the running preview
 * instead. Initialisation only lays out the page and lists the cameras, so OpenCamera must be
 * called from outside to start the first picture. Item data ties the size and crossbar rows to
 * their values.
 */
#include "BLStepPages.h"

#include "AVSettingDlg.h"
#include "AVSettingResourceIds.h"

#include "classlib/Format.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include <memory>

CBLStep_04::CBLStep_04(CAVSettingDlg *wizard) : CBLStepPage(IDD_AVSTEP_04, wizard) {}

BOOL CBLStep_04::OnInitDialog() {
    InitLabel(sizeCaption, IDC_STEP04_SIZE_CAPTION, Text(L"IDS_SETTING_CAPTURESIZE"), 234, 34, 140, 16);
    InitLabel(crossbarCaption, IDC_STEP04_CROSSBAR_CAPTION, Text(L"IDS_SETTING_CROSSBAR"), 234, 81, 140, 16);
    InitLabel(loading, IDC_STEP04_LOADING, Text(L"IDS_STEP04_LOADCAM"), 40, 100, 160, 16);
    InitLabel(nextHint, IDC_STEP04_NEXT_HINT, Text(L"IDS_STEP_NEXT"), 20, 203, 350, 16);
    const HWND cameras = ::GetDlgItem(m_hWnd, IDC_STEP04_CAMERAS);
    ::SetWindowPos(cameras, nullptr, 20, 0, 354, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(::GetDlgItem(m_hWnd, IDC_STEP04_SIZES), nullptr, 234, 52, 140, 20,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(::GetDlgItem(m_hWnd, IDC_STEP04_CROSSBAR), nullptr, 234, 99, 140, 20,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    if (settingsButton.SubclassDlgItem(IDC_STEP04_SETTINGS, m_hWnd)) {
        settingsButton.SetBitmaps(IDB_AVCAMSET_NORMAL, IDB_AVCAMSET_SELECTED, IDB_AVCAMSET_HOVER,
                                  IDB_AVCAMSET_DISABLED);
        ::SetWindowPos(settingsButton.m_hWnd, nullptr, 234, 168, 97, 27, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A failure here does not stop the page from opening; OpenCamera later returns at once when
    // the preview has no window.
    if (preview.CreateInPlaceOf(m_hWnd, IDC_STEP04_PREVIEW, this))
        ::SetWindowPos(preview.m_hWnd, nullptr, 20, 34, kPreviewWidth, kPreviewHeight,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    else
        AddLog(LOG_ERROR, L"[CBLStep_04] the camera preview control could not be created");
    ::SendDlgItemMessageW(m_hWnd, IDC_STEP04_CROSSBAR, CB_RESETCONTENT, 0, 0);
    FillCameraList();
    return TRUE;
}

void CBLStep_04::FillCameraList() {
    ICameraSizeSource &sizes = wizard->CameraSizes();
    const int count = sizes.GetDeviceCount();
    // The index -1 names no row, so no camera is marked until OpenCamera chooses one. A negative
    // device count is turned into 0, because as a size_t it would become a huge number of rows.
    FillList(
        ::GetDlgItem(m_hWnd, IDC_STEP04_CAMERAS), true, static_cast<size_t>(-1),
        [&](size_t i) { return sizes.GetDeviceName(static_cast<int>(i)); }, count > 0 ? count : 0);
}

void CBLStep_04::ShowNoCameraPicture() {
    if (!g_pConfDlg)
        return;
    BYTE *bits = nullptr;
    BITMAPINFOHEADER info{};
    // The preview shows it at the size of the "640" placeholders.
    const SIZE size = IConfDlg::PlaceholderSize(0);
    if (!g_pConfDlg->LoadSkinImageBits(IDR_AVNOCAM, L"nocam640_black.gif", &bits, &info, size))
        return;
    // The pixel buffer belongs to this function once loading succeeds, and is released with
    // delete[] after the control has been called.
    const std::unique_ptr<BYTE[]> owned(bits);
    preview.SetStillImage(bits, static_cast<long>(info.biSizeImage), static_cast<short>(size.cx),
                          static_cast<short>(size.cy));
}

// Rebuilds the lists, tries to open the camera and tells the wizard what is shown. An index
// outside the device count, such as 2 with two cameras, skips the probing and ends in the same
// no-camera display as an open that fails.
void CBLStep_04::OpenCamera(int index, int frameRateLimit) {
    if (!preview.m_hWnd)
        return;
    ICameraSizeSource &sizes = wizard->CameraSizes();
    const HWND cameras = ::GetDlgItem(m_hWnd, IDC_STEP04_CAMERAS);
    const HWND sizeList = ::GetDlgItem(m_hWnd, IDC_STEP04_SIZES);
    const HWND crossbar = ::GetDlgItem(m_hWnd, IDC_STEP04_CROSSBAR);
    ::SendMessageW(sizeList, CB_RESETCONTENT, 0, 0);
    ::SendMessageW(crossbar, CB_RESETCONTENT, 0, 0);
    // Starts again from the plain device list, since a failed open further down appends a row of
    // its own.
    FillCameraList();
    ::ShowWindow(loading.m_hWnd, SW_SHOW);
    const int count = sizes.GetDeviceCount();
    // The value goes in as item data because row numbers do not match it: with only sizes 3 and 5
    // supported, an unsorted list holds 1, 3 and 5, so row 2 means size 5.
    auto addItem = [](HWND list, const std::wstring &text, LPARAM data) {
        const LRESULT at = ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (at >= 0)
            ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
    };
    // Selects the first row carrying the value; without a match it returns false and leaves the
    // selection alone, so the caller decides on a fallback.
    auto selectData = [](HWND list, LPARAM data) {
        const LRESULT n = ::SendMessageW(list, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i)
            if (::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
                ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                return true;
            }
        return false;
    };
    if (index >= 0 && index < count) {
        // Must precede the size and crossbar queries below, which take no camera index of their
        // own.
        sizes.ProbeCaptureSizes(index);
        addItem(sizeList, Text(L"IDS_SETTING_AUTOCAPSIZE"), 1);
        for (int s = 2; s <= 6; ++s) {
            if (!sizes.IsSizeSupported(s))
                continue;
            SIZE size{};
            IConfDlg::CaptureSizeIndexToSize(&size, s);
            addItem(sizeList,
                    classlib::Format(L"%dx%d", static_cast<int>(size.cx), static_cast<int>(size.cy)), s);
        }
        // Only a provisional selection: once the camera is open, the wizard's own size replaces
        // it. Without a session the automatic entry, 1, is used.
        const int sessionSize = g_pConfDlg ? static_cast<int>(g_pConfDlg->captureSize) : 1;
        if (!selectData(sizeList, sessionSize))
            ::SendMessageW(sizeList, CB_SETCURSEL, 0, 0);
        const int inputs = sizes.GetCrossbarInputCount();
        for (int i = 0; i < inputs; ++i)
            addItem(crossbar, sizes.GetCrossbarInputName(i), sizes.GetCrossbarInputType(i));
        if (inputs > 0 && !selectData(crossbar, wizard->crossbarInput))
            ::SendMessageW(crossbar, CB_SETCURSEL, 0, 0);
        ::EnableWindow(crossbar, inputs > 0);

        // Automatic opens at the largest size, and so does a stored size this camera lacks. With 5
        // stored but not supported, GetLargestSize decides here and the setting drops back to 1
        // after a successful open.
        const int openSize = wizard->captureSize != 1 && sizes.IsSizeSupported(wizard->captureSize)
                                 ? wizard->captureSize
                                 : sizes.GetLargestSize();
        SIZE size{};
        IConfDlg::CaptureSizeIndexToSize(&size, openSize);
        preview.SetFrameRateLimit(static_cast<short>(frameRateLimit));
        cameraOpen = preview.OpenCamera(static_cast<short>(index), static_cast<short>(size.cx),
                                        static_cast<short>(size.cy), wizard->crossbarInput, FALSE, 0);
        preview.ShowCaption(FALSE);
        preview.ShowOverlay(FALSE);
        if (cameraOpen) {
            // A stored size without a row becomes automatic, so that the setting and the list
            // agree.
            if (!selectData(sizeList, wizard->captureSize)) {
                wizard->captureSize = 1;
                ::SendMessageW(sizeList, CB_SETCURSEL, 0, 0);
            }
            selectData(crossbar, wizard->crossbarInput);
        }
    } else {
        preview.OpenCamera(0, 0, 0, 0, FALSE, 0);
        preview.ShowCaption(FALSE);
        preview.ShowOverlay(FALSE);
        cameraOpen = FALSE;
    }
    ::EnableWindow(settingsButton.m_hWnd, cameraOpen);
    ::ShowWindow(loading.m_hWnd, SW_HIDE);
    ::SetWindowPos(preview.m_hWnd, nullptr, 20, 34, kPreviewWidth, kPreviewHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    int shown = index >= 0 && index < count ? index : 0;
    if (!cameraOpen) {
        // The unknown-device text becomes an extra row and is selected: with two cameras in an
        // unsorted list that is row 2. If the row cannot be added, the earlier choice stands.
        const LRESULT at = ::SendMessageW(cameras, CB_ADDSTRING, 0,
                                          reinterpret_cast<LPARAM>(Text(L"IDS_DEVICE_UNKNOWN").c_str()));
        shown = at >= 0 ? static_cast<int>(at) : shown;
        ShowNoCameraPicture();
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        wizard->cameraError = 0;
        wizard->cameraError = preview.GetErrorCode();
    }
    ::SendMessageW(cameras, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
    std::wstring name;
    const LRESULT length = ::SendMessageW(cameras, CB_GETLBTEXTLEN, static_cast<WPARAM>(shown), 0);
    if (length > 0) {
        // CB_GETLBTEXT also writes a terminating null, so one more character is reserved and then
        // cut off using the returned length.
        name.resize(static_cast<size_t>(length) + 1);
        const LRESULT got = ::SendMessageW(cameras, CB_GETLBTEXT, static_cast<WPARAM>(shown),
                                           reinterpret_cast<LPARAM>(name.data()));
        name.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    // Reached after success and failure alike. After a failed open, the index is normally that of
    // the appended row and the name is the unknown-device text.
    wizard->OnCameraDeviceSelected(name.c_str(), shown, wizard->crossbarInput, wizard->captureSize);
}

void CBLStep_04::OnCameraSelChange() {
    ::SetWindowPos(::GetDlgItem(m_hWnd, IDC_STEP04_CAMERAS), nullptr, 20, 0, 350, 20,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    const int chosen = Selected(IDC_STEP04_CAMERAS);
    // Choosing the camera already in use leaves its preview running undisturbed.
    if (chosen != CB_ERR && chosen != wizard->cameraIndex)
        OpenCamera(chosen, wizard->frameRateLimit);
}

void CBLStep_04::OnSizeSelChange() {
    const int chosen = Selected(IDC_STEP04_SIZES);
    if (chosen == CB_ERR)
        return;
    wizard->captureSize = static_cast<int>(
        ::SendDlgItemMessageW(m_hWnd, IDC_STEP04_SIZES, CB_GETITEMDATA, static_cast<WPARAM>(chosen), 0));
    // The size is an argument of the open call, so changing it means opening the same camera
    // again.
    OpenCamera(wizard->cameraIndex, wizard->frameRateLimit);
}

void CBLStep_04::OnCrossbarSelChange() {
    const int chosen = Selected(IDC_STEP04_CROSSBAR);
    if (chosen == CB_ERR)
        return;
    const long pin = static_cast<long>(
        ::SendDlgItemMessageW(m_hWnd, IDC_STEP04_CROSSBAR, CB_GETITEMDATA, static_cast<WPARAM>(chosen), 0));
    // The wizard keeps its previous input when the control refuses the new one.
    if (preview.SelectCrossbarInput(pin))
        wizard->crossbarInput = static_cast<int>(pin);
}

void CBLStep_04::OnSettingsButton() {
    ::EnableWindow(settingsButton.m_hWnd, FALSE);
    // Navigation stays blocked while the settings dialog is open: leaving the step would destroy
    // this page, and the lines after the call still use its members.
    busy = TRUE;
    wizard->EnableNavigation(FALSE);
    preview.ShowPropertyPage();
    busy = FALSE;
    wizard->EnableNavigation(TRUE);
    ::EnableWindow(settingsButton.m_hWnd, TRUE);
}

bool CBLStep_04::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (id == IDC_STEP04_SETTINGS && code == BN_CLICKED) {
            OnSettingsButton();
            return true;
        }
        if (code == CBN_SELCHANGE) {
            if (id == IDC_STEP04_CAMERAS)
                OnCameraSelChange();
            else if (id == IDC_STEP04_SIZES)
                OnSizeSelChange();
            else if (id == IDC_STEP04_CROSSBAR)
                OnCrossbarSelChange();
            // The id is checked as well as the code, so a selection change from another control
            // still reaches the shared handler.
            if (id == IDC_STEP04_CAMERAS || id == IDC_STEP04_SIZES || id == IDC_STEP04_CROSSBAR)
                return true;
        }
    }
    return CBLStepPage::OnMessage(message, wParam, lParam, result);
}
