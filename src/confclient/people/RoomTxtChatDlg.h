// The room chat: the chat lines, the join and leave notices, the presenter requests and whether
// the local user may type. Created by the session on room entry and destroyed on leave;
// user-interface thread. Every method is safe while the window does not exist.
#pragma once

#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The room chat (template 132, child of the side column).
class CRoomTxtChatDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 132;
    explicit CRoomTxtChatDlg(classlib::CWnd *sideColumn);

    struct PresenterRequest {
        uint32_t permitStart, permitEnd, denyStart, denyEnd;
        uint16_t userIndex;
        BOOL voided = FALSE;
    };

    void AddPresenterRequest(uint32_t permitStart, uint32_t permitEnd, uint32_t denyStart, uint32_t denyEnd,
                             uint16_t userIndex);
    // Kind 0 writes the text as "[%s%s]\r\n" with the name.
    void AppendChatMessage(int kind, const std::wstring &text, const std::wstring &name, COLORREF colour);
    void CancelPushDisplay();
    void ClearChatText();
    void DisableLinkIfActive(int kind, const std::wstring &text);
    void GetRequestLinkRanges(uint32_t (&ranges)[4], int kind, const std::wstring &text);
    void OnNewChief(const std::wstring &name);
    void OnUserJoined(const std::wstring &name, uint16_t channel);
    void OnUserLeft(const std::wstring &name, uint16_t userIndex);
    void RefreshChatPermission();
    void ShowRemoteChatLine(const std::wstring &text, const std::wstring &name, COLORREF colour);
    // The input field, null while the window does not exist.
    HWND InputField() const;

    std::wstring chatText;
    std::vector<PresenterRequest> presenterRequests;
    BOOL poppedOut = FALSE;
    BOOL pushPending = FALSE;
    BOOL canType = FALSE;

protected:
    BOOL OnInitDialog() override;
};
