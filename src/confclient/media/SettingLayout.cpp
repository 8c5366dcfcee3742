/*
 * Computes where the settings dialog's controls and group frames go, working from option bits, a
 * second-video flag and measured text widths, without touching a window. ComputeSettingLayout
 * first turns the inputs into heights saved by hidden parts, then walks the groups from top to
 * bottom, subtracting from each position what is hidden above it. Builder appends the placements
 * to the result, hidden controls included, so Find can still locate them and Shown reports their
 * state. The saved heights must be known before any placement, because later groups build on them.
 */
#include "SettingLayout.h"

#include "SettingResourceIds.h"

#include <algorithm>

namespace {

constexpr uint32_t kHideVideo = 1u << 12;
constexpr uint32_t kSerialCamera = 1u << 5;
constexpr uint32_t kShareArea = 1u << 17;
constexpr uint32_t kShareQuality = 1u << 19;
// Heights in layout units taken out when a part is hidden; kShareRows is three times kRow,
// covering the area, quality and scaling rows together.
constexpr int kVideoGroup = 240, kSecondGroup = 220, kRow = 22, kShareRows = 66;

class Builder {
public:
    // d raises many labels and fields by 2 when western is set, and is 0 otherwise. Both
    // references must outlive the builder.
    Builder(const SettingLayoutInput &in, SettingLayout &out) : in(in), out(out), d(in.western ? 2 : 0) {}

    // Without a measuring callback each text counts as 0 wide, so a label still gets the 20 of
    // padding.
    int Width(UINT id) const { return in.textWidth ? in.textWidth(id) : 0; }
    void Put(UINT id, int x, int y, int cx, int cy, bool shown) {
        out.items.push_back({id, x, y, cx, cy, shown});
    }
    // A label placed by its text: width + 20, at most 80 (no limit for group titles), 14 high, at y - d.
    void Label(UINT id, int x, int y, bool shown) {
        // A text 45 wide gives a label of 65; one 100 wide would need 120 and is cut to 80.
        Put(id, x, y - d, std::min(Width(id) + 20, 80), 14, shown);
    }
    void Title(UINT id, int x, int y, bool shown) { Put(id, x, y - d, Width(id) + 20, 14, shown); }

    const SettingLayoutInput &in;
    SettingLayout &out;
    const int d;
};

} // namespace

// Returns the first match in placement order, or null for an id that was never placed. The pointer
// refers to the entry inside items, not to a copy.
const SettingPlacement *SettingLayout::Find(UINT id) const {
    for (const SettingPlacement &p : items)
        if (p.id == id)
            return &p;
    return nullptr;
}

// An id that was never placed reads the same as a hidden one.
bool SettingLayout::Shown(UINT id) const {
    const SettingPlacement *p = Find(id);
    return p && p->shown;
}

SettingLayout ComputeSettingLayout(const SettingLayoutInput &in) {
    SettingLayout out;
    Builder b(in, out);
    const int d = b.d;
    // This bit works the other way round from the others: set, it hides the group. Hiding video
    // also forces the second group off.
    const bool video = (in.option0 & kHideVideo) == 0;
    const bool second = video && in.secondVideoOn;
    const bool serial = (in.option20 & kSerialCamera) != 0;
    const bool area = (in.option32 & kShareArea) != 0;
    const bool quality = area && (in.option58 & kShareQuality) != 0;
    out.videoHidden = video ? 0 : kVideoGroup;
    // A missing serial row counts only while its group is visible; otherwise the group's own
    // height already covers it and the row would be subtracted twice.
    out.serialHidden = video && !serial ? kRow : 0;
    out.secondHidden = second ? 0 : kSecondGroup;
    out.secondSerialHidden = second && !serial ? kRow : 0;
    // Without the area all three rows go (66); with the area but no quality, just one (22).
    out.shareHidden = !area ? kShareRows : (quality ? 0 : kRow);

    // Audio.
    out.groupShown[0] = true;
    b.Title(IDC_SET_AUDIO_TITLE, 23, 38, true);
    b.Label(IDC_SET_SPEAKER_LABEL, 34, 57, true);
    b.Put(IDC_SET_SPEAKER, 118, 55, 250, 20, true);
    b.Label(IDC_SET_MIC_LABEL, 34, 81, true);
    b.Put(IDC_SET_MIC, 118, 79, 250, 20, true);
    const UINT audioChecks[] = {IDC_SET_AUTOMICON, IDC_SET_AUTOSELECTMIC, IDC_SET_MICBOOST,
                                IDC_SET_MASTERVOLUME, IDC_SET_AUTOMICLEVEL};
    // Zero width and height mean that only the position is decided here, as for the sliders and
    // buttons further down.
    for (int i = 0; i < 5; ++i)
        b.Put(audioChecks[i], 32, 104 + 21 * i, 0, 0, true);
    // The last two numbers are the right and bottom edges, not a size, which is why hidden rows
    // are subtracted from the last one below.
    out.frames[0] = {13, 44, 382, 212};

    // Video.
    out.groupShown[1] = video;
    b.Title(IDC_SET_VIDEO_TITLE, 23, 225, video);
    b.Label(IDC_SET_FRAME_LABEL, 34, 253, video);
    b.Put(IDC_SET_FRAME_MIN, 121, 240 - d, 15, 17, video);
    b.Put(IDC_SET_FRAME_MAX, 295, 240 - d, 15, 17, video);
    b.Put(IDC_SET_FRAME_SLIDER, 118, 252, 0, 0, video);
    b.Put(IDC_SET_FRAME_VALUE, 310, 252 - d, 60, 17, video);
    b.Label(IDC_SET_CAMERA_LABEL, 34, 276, video);
    b.Put(IDC_SET_CAMERA, 118, 276 - d, 250, 20, video);
    b.Put(IDC_SET_CAPSIZE_LABEL, 34, 302 - d, b.Width(IDC_SET_CAPSIZE_LABEL) + 20, 20, video);
    b.Put(IDC_SET_CAPSIZE, 208, 300 - d, 160, 20, video);
    b.Put(IDC_SET_CROSSBAR_LABEL, 34, 326 - d, b.Width(IDC_SET_CROSSBAR_LABEL) + 20, 20, video);
    b.Put(IDC_SET_CROSSBAR, 208, 324 - d, 160, 20, video);
    // The port list keeps clear of a long crossbar caption.
    const auto portX = [&](UINT crossbarLabel) {
        const int w = b.Width(crossbarLabel) + 20;
        // A caption 100 wide puts the list at 198; one 60 wide leaves it at 172.
        return w > 84 ? b.Width(crossbarLabel) + 98 : 172;
    };
    b.Put(IDC_SET_COMPORT_LABEL, 34, 350 - d, 84, 20, video && serial);
    b.Put(IDC_SET_COMPORT, portX(IDC_SET_CROSSBAR_LABEL), 348 - d, 160, 20, video && serial);
    const UINT videoChecks[] = {IDC_SET_REVERSE, IDC_SET_DEINTERLACE, IDC_SET_DUALMONITOR,
                                IDC_SET_NAMEVISIBLE};
    // With no serial row the first check moves from 372 to 350, into the space that row would have
    // used.
    for (int i = 0; i < 4; ++i)
        b.Put(videoChecks[i], 32, 372 + 20 * i - out.serialHidden, 0, 0, video);
    out.frames[1] = {13, 231, 382, 454 - out.serialHidden};

    // Second video: below the video group, whatever of it is hidden.
    const int up2 = out.videoHidden + out.serialHidden;
    out.groupShown[2] = second;
    b.Title(IDC_SET_SECOND_TITLE, 23, 467 - up2, second);
    b.Label(IDC_SET2_FRAME_LABEL, 34, 495 - up2, second);
    b.Put(IDC_SET2_FRAME_MIN, 121, 482 - d - up2, 15, 17, second);
    b.Put(IDC_SET2_FRAME_MAX, 295, 482 - d - up2, 15, 17, second);
    b.Put(IDC_SET2_FRAME_SLIDER, 118, 494 - up2, 0, 0, second);
    b.Put(IDC_SET2_FRAME_VALUE, 310, 494 - d - up2, 60, 17, second);
    b.Label(IDC_SET2_CAMERA_LABEL, 34, 518 - up2, second);
    b.Put(IDC_SET2_CAMERA, 118, 518 - d - up2, 250, 20, second);
    const UINT rows[][2] = {{IDC_SET2_CAPSIZE_LABEL, IDC_SET2_CAPSIZE},
                            {IDC_SET2_BITRATE_LABEL, IDC_SET2_BITRATE},
                            {IDC_SET2_CROSSBAR_LABEL, IDC_SET2_CROSSBAR}};
    // Rows are 24 apart, so the labels start from 544, 568 and 592 and the serial row continues at
    // 616.
    for (int i = 0; i < 3; ++i) {
        b.Put(rows[i][0], 34, 544 + 24 * i - d - up2, b.Width(rows[i][0]) + 20, 20, second);
        b.Put(rows[i][1], 208, 542 + 24 * i - d - up2, 160, 20, second);
    }
    b.Put(IDC_SET2_COMPORT_LABEL, 34, 616 - d - up2, 84, 20, second && serial);
    b.Put(IDC_SET2_COMPORT, portX(IDC_SET2_CROSSBAR_LABEL), 614 - d - up2, 160, 20, second && serial);
    const UINT secondChecks[] = {IDC_SET2_REVERSE, IDC_SET2_DEINTERLACE, IDC_SET2_NAMEVISIBLE};
    for (int i = 0; i < 3; ++i)
        b.Put(secondChecks[i], 32, 634 + 20 * i - up2 - out.secondSerialHidden, 0, 0, second);
    out.frames[2] = {13, 473 - up2, 382, 697 - up2 - out.secondSerialHidden};

    // Other.
    const int up3 = up2 + out.secondHidden + out.secondSerialHidden;
    // This group stays visible whatever the options; only its share rows come and go.
    out.groupShown[3] = true;
    b.Title(IDC_SET_OTHER_TITLE, 23, 709 - up3, true);
    b.Label(IDC_SET_FOLDER_LABEL, 35, 732 - up3, true);
    b.Put(IDC_SET_FOLDER, 119, 730 - up3, 221, 20, true);
    b.Put(IDC_SET_FOLDER_PICK, 342, 728 - up3, 0, 0, true);
    b.Put(IDC_SET_AREA_LABEL, 34, 756 - d - up3, 180, 17, area);
    b.Put(IDC_SET_AREA, 207, 754 - up3, 160, 20, area);
    b.Put(IDC_SET_QUALITY_LABEL, 34, 781 - d - up3, 180, 17, quality);
    b.Put(IDC_SET_QUALITY, 207, 779 - up3, 160, 20, quality);
    // Takes the quality row's place when that row is hidden.
    b.Put(IDC_SET_SCALEBIG, 32, (quality ? 800 : 776) - up3, 0, 0, area);
    out.frames[3] = {13, 714 - up3, 382, 825 - up3 - out.shareHidden};

    const int up = up3 + out.shareHidden;
    b.Put(IDOK, 118, 833 - up, 0, 0, true);
    b.Put(IDCANCEL, 213, 833 - up, 0, 0, true);
    b.Put(IDC_SET_CLOSE, 376, 6, 0, 0, true);
    // With video shown but no serial row, second video or share area, up is 22 + 220 + 66 = 308:
    // OK and Cancel move from 833 to 525 and the dialog loses the same 308.
    out.height = SettingLayout::kFullHeight - up;
    return out;
}
