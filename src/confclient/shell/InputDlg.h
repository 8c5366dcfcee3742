// The zoom input window of the whiteboard: ten preset radios (25 % to 300 %, fit width, fit
// page) that zoom at once, and a custom percentage (10 to 300) typed into an edit box with a
// spin button that is applied on Enter or OK. Modeless, owned by the room control window, which
// keeps the one pointer to it; the object deletes itself once its window is gone.
// User-interface thread.
#pragma once

#include "shell/BLPictureEx.h"
#include "shell/BLStatic.h"
#include "shell/HBitmapButton.h"
#include "shell/TransRadio.h"

#include "classlib/Dialog.h"

#include <string>

class CInputDlg;

// What the zoom window needs of its owner, the room control window.
class IZoomInputOwner {
public:
    virtual ~IZoomInputOwner() = default;
    // Marks the zoom item of the command in the menus (0: none) and, with apply and a changed
    // value, sets the board's zoom.
    virtual void SetZoomCheck(UINT command, int value, BOOL check, BOOL apply) = 0;
    // The zoom in force, and the board's actual percentage as last reported.
    virtual int CurrentZoom() const = 0;
    virtual int ReportedZoom() const = 0;
    // The window is going: the owner forgets its pointer.
    virtual void OnZoomInputGone(CInputDlg *dialog) = 0;
    virtual HWND OwnerWindow() const = 0;
};

class CInputDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 499;
    static constexpr UINT kOk = 1500;
    static constexpr UINT kClose = 1501;
    static constexpr UINT kEdit = 1502;
    static constexpr UINT kSpin = 1503;
    static constexpr UINT kCancel = 1504;
    static constexpr UINT kFirstRadio = 1505;
    static constexpr UINT kCustomRadio = 1515;
    static constexpr UINT kTitle = 1518;
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 300;
    static constexpr int kFitWidth = 4096;
    static constexpr int kFitPage = 8192;

    struct Preset {
        UINT radio;
        UINT command;
        int value;              // 1000 and 2000 stand for fit width and fit page
        const wchar_t *caption; // a text key when it starts with "IDMS_"
    };
    static const Preset kPresets[11];
    static const Preset *PresetOfRadio(UINT radio);
    static const Preset *PresetOfCommand(UINT command);
    // The value passed to the owner: 1000 -> 4096, 2000 -> 8192, others as they are.
    static int PassedValue(int value);
    // The percentage in the text, or 0 when it is not a number.
    static int ParseZoom(const std::wstring &text);

    CInputDlg(UINT zoomCommand, int zoomPercent, IZoomInputOwner *owner);
    ~CInputDlg() override;

    BOOL Create();
    BOOL DestroyWindow() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG *msg) override;

    void ApplyZoom(int value, BOOL apply);
    // The modal error box, owned by this window. The object may be deleted when it returns
    // (the window went while the box was open): callers touch nothing of it afterwards.
    void ShowZoomError();

    UINT currentRadio;
    UINT initialRadio;
    int initialPercent;
    int selectedIndex = 0;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    void PostNcDestroy() override;

private:
    std::wstring EditText() const;
    void ApplyEditValue();
    void OnRadio(UINT radio);
    void RestoreAndClose();
    void OnOkButton();
    void OnPaint();

    CBLStatic title;
    CTransRadio radios[11];
    CHBitmapButton cancelButton;
    CHBitmapButton closeButton;
    CHBitmapButton okButton;
    IZoomInputOwner *owner;
    classlib::CWnd ownerWnd; // the owner's window, not owned
    CBLPictureEx titleLeft;
    CBLPictureEx titleMiddle;
    CBLPictureEx titleRight;
    bool skinLoaded = false;
    int boxesOpen = 0;          // error boxes running their modal loop on this object's behalf
    bool deletePending = false; // the window went while a box was open
    int width = 262;
    int height = 300;
};
