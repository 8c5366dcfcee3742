// The conference options: single fields set by the page's option keys (417), the values the
// session derives from a whole options record, the media-share choices and the page addresses.
#include "IConfDlg.h"

#include "classlib/Format.h"
#include "shell/ClientLog.h"
#include "shell/LoginText.h"
#include "session/wire/OptionKeys.h"

#include <algorithm>

namespace {
using wire::OptionBits;
using wire::SetOptionBits;

// Adds a value to a list unless it is there already, and selects it when its index is the chosen
// one. With the rates 5, 15, 30, 0 and a chosen index of 2, the selection becomes 30. A negative
// index adds without selecting. A duplicate returns first and so never changes the selection.
void AddChoice(OfferedValues &list, WORD value, int index, uint32_t selectedIndex) {
    if (std::find(list.values.begin(), list.values.end(), value) != list.values.end())
        return;
    list.values.push_back(value);
    if (index >= 0 && static_cast<uint32_t>(index) == selectedIndex)
        list.selection = value;
}

// The text before the last '.', or all of it when the '.' is missing or first.
std::wstring WithoutExtension(const std::wstring &name) {
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}
} // namespace

// Applies one option from the page. ApplyOptionKey gets the first try; the switch handles keys it
// does not take, whose values live in session fields or lists. Text that is not a number counts as
// 0.
void IConfDlg::OnOptionKey(int key, const std::wstring &valueText) {
    if (key < 0 || key > 186)
        return;
    const uint32_t value = static_cast<uint32_t>(_wtoi(valueText.c_str()));
    if (wire::ApplyOptionKey(confOption, key, value))
        return;
    switch (key) {
    case 15:
        confOpenExtra = value;
        break;
    case 100:
        webKey100Value = static_cast<uint16_t>(value);
        break;
    case 103:
        frameRateSetting = value;
        break;
    case 104:
        frameRateMax = value;
        break;
    case 131: {
        // The first key of this kind throws away the bit rates offered so far, so the page's list
        // replaces the earlier one instead of extending it. Later keys append.
        if (optionKeyCounts[131] == 0) {
            mediaShareBitrate.values.clear();
            mediaShareBitrate.selection = 0;
        }
        // The first nonzero value becomes the selection: 0, 512, 1024 selects 512.
        if (mediaShareBitrate.selection == 0)
            mediaShareBitrate.selection = static_cast<uint16_t>(value);
        ++optionKeyCounts[131];
        mediaShareBitrate.values.push_back(static_cast<uint16_t>(value));
        break;
    }
    case 134:
    case 135: {
        OfferedValues &list = key == 134 ? mediaShareMaxFps : mediaShareMaxSize;
        const unsigned shift = key == 134 ? 3 : 5;
        if (optionKeyCounts[static_cast<size_t>(key)] == 0) {
            list.values.clear();
            list.selection = 0;
        }
        // The stored choice is reset to index 0, in step with the call below, where the first
        // value (count 0) is the one selected.
        SetOptionBits(confOption, 46, shift, 2, 0);
        AddChoice(list, static_cast<WORD>(value), static_cast<int>(optionKeyCounts[static_cast<size_t>(key)]),
                  0);
        ++optionKeyCounts[static_cast<size_t>(key)];
        break;
    }
    case 132: {
        const std::vector<std::wstring> parts = SplitFields(valueText, L'|');
        // Both triggers are cleared first, so parts missing from the text mean 0.
        // "1|C:\rec\a.mp4|2|3" stores mode 1, name "C:\rec\a", extension "mp4", start 2 and stop
        // 3.
        autoRecordSettings.startTrigger = 0;
        autoRecordSettings.stopTrigger = 0;
        SetOptionBits(confOption, 24, 12, 2, static_cast<uint32_t>(_wtoi(parts[0].c_str())));
        if (parts.size() > 1) {
            const std::wstring &file = parts[1];
            autoRecordSettings.fileName = WithoutExtension(file);
            const size_t slash = file.find_last_of(L"\\/");
            const std::wstring last = slash == std::wstring::npos ? file : file.substr(slash + 1);
            const size_t dot = last.rfind(L'.');
            autoRecordSettings.fileExt = dot == std::wstring::npos || dot == 0 ? last : last.substr(dot + 1);
        }
        if (parts.size() > 2)
            autoRecordSettings.startTrigger = static_cast<uint32_t>(_wtoi(parts[2].c_str()));
        if (parts.size() > 3)
            autoRecordSettings.stopTrigger = static_cast<uint32_t>(_wtoi(parts[3].c_str()));
        break;
    }
    case 172:
        // The value counts only while its enabling option bit is set, so the page must send that
        // option before this key. Key 186 depends on its own bit in the same way.
        if (confOption.U32(20) & (1u << 25))
            questionAvailable = value;
        break;
    case 186:
        if (confOption.U8(306) & 1u)
            secondVideoAvailable = value;
        break;
    default:
        break;
    }
}

void IConfDlg::InitValueList() {
    mediaShareBitrate.selection = 0;
    mediaShareBitrate.values.clear();
    mediaShareBitrate.values.reserve(10);
}

// Appends without looking for duplicates and leaves the selection to the caller.
void IConfDlg::AddOfferedValue(WORD kbps) {
    mediaShareBitrate.values.push_back(kbps);
}

void IConfDlg::AddMediaShareFpsChoice(WORD value, int index) {
    AddChoice(mediaShareMaxFps, value, index, OptionBits(confOption, 46, 3, 2));
}

void IConfDlg::AddMediaShareSizeChoice(WORD value, int index) {
    AddChoice(mediaShareMaxSize, value, index, OptionBits(confOption, 46, 5, 2));
}

// Stores an address for types 0 to 5 and ignores others. A size is kept for types 1, 3 and 5 only.
void IConfDlg::SetPageUrl(int type, const std::wstring &address, int width, int height) {
    if (type < 0 || type > 5)
        return;
    webPageUrls[static_cast<size_t>(type)] = address;
    if (type == 1 || type == 3 || type == 5)
        webPageSizes[static_cast<size_t>(type)] = SIZE{width, height};
}

// Derives session values from a complete options record. It overwrites the addresses of types 0,
// 1, 2, 3 and 5, so an address set through SetPageUrl for one of these must come afterwards; type
// 4 is untouched.
void IConfDlg::ApplySystemOptions() {
    const std::u16string host16 = confOption.Text(242, 32);
    const std::wstring host(host16.begin(), host16.end());
    webPageUrls[1] = classlib::Format(L"http://%s/invite/invite.asp", host.c_str());
    webPageUrls[2] = classlib::Format(L"http://%s/invite/invite_phone.asp", host.c_str());
    webPageUrls[0] = classlib::Format(L"http://%s/LectureEvaluate.asp", host.c_str());
    webPageUrls[3] = classlib::Format(L"http://%s/User/Room_info.asp", host.c_str());
    webPageUrls[5] = classlib::Format(L"http://%s/User/Conference_Call.asp", host.c_str());

    localUser.dssPort = static_cast<uint16_t>(confOption.U32(32) & 0xFFFFu);
    // The four-bit field can hold up to 15, but values above 3 are replaced by 1: 3 stays, 7
    // becomes 1.
    if (OptionBits(confOption, 24, 14, 4) > 3)
        SetOptionBits(confOption, 24, 14, 4, 1);

    for (size_t i = 0; i < 5; ++i) {
        // Five 16-bit rates lie at offsets 36 to 44. Zero marks an empty slot, and only the first
        // slot can set the selection.
        const WORD kbps = confOption.U16(36 + 2 * i);
        if (kbps == 0)
            continue;
        AddOfferedValue(kbps);
        if (i == 0)
            mediaShareBitrate.selection = kbps;
    }
    // The order matters, since the stored option is an index into this list: 1 selects 15.
    const WORD fps[] = {5, 15, 30, 0};
    for (int i = 0; i < 4; ++i)
        AddMediaShareFpsChoice(fps[i], i);
    const WORD sizes[] = {480, 720, 0};
    for (int i = 0; i < 3; ++i)
        AddMediaShareSizeChoice(sizes[i], i);

    // Both rates are five-bit fields, at most 31, and 0 keeps the session's earlier value.
    const uint32_t maxFps = OptionBits(confOption, 12, 7, 5);
    const uint32_t defaultFps = OptionBits(confOption, 12, 2, 5);
    if (maxFps != 0)
        frameRateMax = maxFps;
    if (defaultFps != 0)
        frameRateSetting = defaultFps;
    // The limit is applied after both values are settled: a maximum of 15 with a default of 20
    // gives 15. The rate stored in the options is then held to the same maximum.
    if (frameRateSetting > frameRateMax)
        frameRateSetting = frameRateMax;
    if (OptionBits(confOption, 4, 0, 5) > frameRateMax)
        SetOptionBits(confOption, 4, 0, 5, frameRateMax);
}
