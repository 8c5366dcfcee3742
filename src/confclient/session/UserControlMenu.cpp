// The popup menu of a video pane: the own video's items, or what may be done to another
// participant, by the local user's right and the room's options.
#include "IConfDlg.h"

// Adds items in display order: the own pane gets at most two entries, another participant's pane
// gets groups by right and options. Without hasRight only the message and 32902 items can appear,
// so the menu may stay empty.
void IConfDlg::BuildUserControlMenu(HMENU menu, BOOL hasRight, BOOL ownVideo) {
    if (!menu)
        return;
    // Bit 12 of option word 0 removes both own-video items and, further down, the camera item for
    // another participant.
    const bool ownCameraForbidden = (confOption.U32(0) >> 12) & 1u;
    if (ownVideo) {
        if (!ownCameraForbidden) {
            AppendMenuText(menu, 32820, L"IDMS_VIDEO_SENDSTOP");
            AppendMenuText(menu, 32915, L"IDMS_CAM_CTRL");
        }
        return;
    }
    const uint8_t rights = confOption.U8(20);
    const uint32_t sharing = confOption.U32(32);
    if (hasRight) {
        AppendMenuText(menu, 32772, L"IDMS_GIVE_CHIEF");
        // Either bit of the two-bit value in bits 6 and 7 is enough, so 1, 2 and 3 all show the
        // item.
        if (rights & 0xC0)
            AppendMenuText(menu, 33002, L"IDMS_GIVE_PRESENTER");
        ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuText(menu, 32774, L"IDMS_TALK_CTRL");
        AppendMenuText(menu, 32775, L"IDMS_DRAW_CTRL");
        if ((sharing >> 17) & 1u) {
            AppendMenuText(menu, 32903, L"IDMS_DS_CTRL");
            AppendMenuText(menu, 32912, L"IDMS_SHARE_CTRL");
            // Both labels carry command 32988, so the id alone doesn't tell them apart. Values 0
            // and 1 add nothing.
            switch (confOption.U8(46) & 3u) {
            case 3:
                AppendMenuText(menu, 32988, L"IDMS_MEDIASHARE");
                break;
            case 2:
                AppendMenuText(menu, 32988, L"IDMS_AUDIOSHARE");
                break;
            default:
                break;
            }
        }
        ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
    if (rights & 0x0C)
        AppendMenuText(menu, 32789, L"IDMS_SEND_MESSAGE");
    if (hasRight) {
        AppendMenuText(menu, 32907, L"IDMS_SEND_AUDIO_REMOTECTRL");
        if (!ownCameraForbidden)
            AppendMenuText(menu, 32915, L"IDMS_CAM_CTRL");
    }
    if ((sharing >> 16) & 1u)
        AppendMenuText(menu, 32902, L"IDMS_SHARE_REMOTECTRL");
    if (hasRight) {
        ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuText(menu, 32773, L"IDMS_BANISH");
    }
}
