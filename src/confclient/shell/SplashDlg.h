// The intro picture shown while the client connects and enters a room: a borderless tool
// window with one skin picture, centred on the desktop and in front of everything. Created
// modeless by the session when it starts connecting or entering a room, deleted by it when the
// room is up; UI thread.
#pragma once

#include "BLPictureEx.h"

#include "classlib/Dialog.h"

#include <memory>

#include "KitResourceIds.h"

class CSplashDlg : public classlib::CDialog {
public:
    // The picture comes from the skin file, else from the resource of that type and id of the
    // resource module; with neither the window shows empty. The window is created at once,
    // owned by the application's main window.
    CSplashDlg(const wchar_t *resourceType, const wchar_t *skinFileName, UINT resourceId);
    ~CSplashDlg() override;

    BOOL OnInitDialog() override;
    const CBLPictureEx *Picture() const { return picture.get(); }

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    classlib::CWnd *mainWnd = nullptr;
    std::unique_ptr<CBLPictureEx> picture;
};
