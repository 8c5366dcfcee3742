// The camera control pad (template 452): a small floating window with direction, zoom and six
// preset buttons and a menu that stores presets. It steers the camera the session aims it at
// (IConfDlg::SetCamControlTarget): the own serial VISCA camera directly, with a 50 ms repeat
// (timer 1249) that ramps the speed while a button is held, or another participant's camera
// through command 510 (mode 3), which that participant's client carries out. Created once per
// session (IConfDlg::ShowCamControl), modeless without a parent; it hides itself when it loses
// activation. User-interface thread.
#pragma once

#include "CamControlIds.h"

#include "shell/BCMenu.h"
#include "shell/BLPictureEx.h"
#include "shell/HBitmapButton.h"

#include "classlib/Dialog.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>

class CCamControlDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 452;
    static constexpr UINT_PTR kRepeatTimer = 1249;
    static constexpr UINT kRepeatMs = 50;
    static constexpr int kPresetCount = 6;
    // The preset value a recall carries is the low byte of its button's id: 89 to 94.
    static constexpr int kFirstRecallValue = IDC_CAM_PRESET1 & 0xFF;
    static constexpr wchar_t kSkinFile[] = L"back_CamContol.gif";

    // Runs the preset menu at a screen point; the chosen command or 0. Tests replace it.
    using PopupRunner = std::function<UINT(HMENU menu, HWND owner, POINT at)>;

    explicit CCamControlDlg(classlib::CWnd *mainWindow);
    ~CCamControlDlg() override;

    // 5 (SW_SHOW): centred on the primary display at the picture's size, not topmost; any other
    // value hides the pad where it is.
    void ShowPad(int nCmdShow);
    // A move code as a button press would send it; moves (0-3, 5, 6) start the repeat, stops
    // (4, 7) end it.
    void MoveCamera(int code);
    // Stores preset n (1-6) or recalls the preset of a button id or its low byte (89-94).
    void StorePreset(int n);
    void RecallPreset(int value);

    // The move code of a move button going down or up; -1 for any other control.
    static int ButtonMoveCode(int controlId, bool down);
    // What a camera request of another participant may carry: moves 0-7, recalls 89-94, stores
    // 1-6. The session drops anything else.
    static bool IsValidRemoteRequest(uint16_t move, uint8_t store, uint8_t preset);

    void SetPopupRunner(PopupRunner runner) { popupRunner = std::move(runner); }
    BOOL IsRepeating() const { return repeating; }

    BOOL PreTranslateMessage(MSG *msg) override;
    BOOL DestroyWindow() override;

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    // Own camera: the serial camera; otherwise 510 mode 3 to the target. TRUE for the own.
    bool TargetIsOwn() const;
    void SendRemote(uint16_t move, uint8_t store, uint8_t preset) const;
    void StartRepeat();
    void StopRepeat();
    void OnTimer();
    void OnPaint();
    void OpenPresetMenu();

    std::array<CHBitmapButton, 13> buttons;
    BCMenu presetMenu;
    classlib::CWnd *mainWindow;
    CBLPictureEx background;
    int pictureWidth = 0, pictureHeight = 0;
    BOOL repeating = FALSE;
    PopupRunner popupRunner;
};
