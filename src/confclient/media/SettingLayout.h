// Where every control of the settings dialog goes: a pure function of the room's option bits,
// the second-video switch, whether the resource library is a western one and the measured text
// widths of the labels. Rows and groups that the room does not offer are hidden and everything
// below moves up by their height, which the dialog's height also loses.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

struct SettingLayoutInput {
    uint32_t option0 = 0;  // S_CONFOPTION dword +0: bit 12 hides both video groups
    uint32_t option20 = 0; // dword +20: bit 5 offers the serial camera
    uint32_t option32 = 0; // dword +32: bit 17 offers the desktop-share area
    uint32_t option58 = 0; // dword +58: bit 19 offers the desktop-share quality
    bool secondVideoOn = false;
    bool western = false;
    // Text width in pixels of a label's caption, by control id; null measures every text as 0.
    std::function<int(UINT id)> textWidth;
};

struct SettingPlacement {
    UINT id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    bool shown = true;
};

struct SettingLayout {
    static constexpr int kWidth = 400;
    static constexpr int kFullHeight = 871;
    int height = kFullHeight;
    // Heights taken away by hidden rows and groups.
    int videoHidden = 0, serialHidden = 0, secondHidden = 0, secondSerialHidden = 0, shareHidden = 0;
    // The four group frames (audio, video, second video, other) and whether each shows.
    RECT frames[4]{};
    bool groupShown[4]{};
    std::vector<SettingPlacement> items;

    const SettingPlacement *Find(UINT id) const;
    bool Shown(UINT id) const;
};

SettingLayout ComputeSettingLayout(const SettingLayoutInput &in);
