// The conference options: single fields set by the page's option keys (417), the values the
// session derives from a whole options record, the media-share choices and the page addresses.
#include "IConfDlg.h"

#include "classlib/Format.h"
#include "shell/ClientLog.h"
#include "shell/LoginText.h"

#include <algorithm>

namespace {
// Where an option key writes in the record: the 32-bit word at `offset`, `width` bits from
// `shift`. A width of 0 marks a key that is not a plain bit field.
struct OptionField {
    int key;
    size_t offset;
    unsigned shift;
    unsigned width;
};

constexpr OptionField kOptionFields[] = {
    {0, 0, 13, 3},    {1, 4, 0, 5},     {2, 8, 0, 1},     {3, 8, 1, 1},     {4, 8, 2, 1},
    {5, 8, 3, 1},     {6, 8, 4, 1},     {7, 8, 5, 1},     {8, 4, 5, 2},     {9, 4, 7, 1},
    {10, 0, 2, 1},    {11, 0, 3, 4},    {12, 0, 7, 2},    {13, 8, 6, 1},    {16, 8, 7, 1},
    {17, 4, 9, 1},    {101, 20, 0, 1},  {102, 12, 0, 2},  {106, 52, 0, 1},  {107, 8, 8, 1},
    {108, 12, 12, 2}, {109, 4, 10, 2},  {110, 12, 14, 3}, {111, 32, 18, 4}, {112, 32, 22, 3},
    {113, 32, 25, 2}, {115, 0, 9, 2},   {117, 20, 1, 1},  {123, 24, 0, 4},  {124, 24, 4, 8},
    {125, 20, 2, 2},  {126, 20, 4, 1},  {129, 46, 0, 2},  {130, 46, 2, 1},  {133, 20, 5, 1},
    {138, 24, 14, 4}, {139, 24, 18, 4}, {140, 20, 6, 2},  {141, 20, 8, 2},  {142, 0, 11, 1},
    {160, 8, 9, 1},   {161, 20, 23, 1}, {163, 20, 24, 1}, {173, 20, 25, 1}, {174, 20, 27, 1},
    {175, 20, 26, 1}, {176, 20, 28, 2}, {177, 20, 30, 1}, {178, 24, 22, 1}, {179, 24, 23, 1},
    {180, 8, 10, 1},  {181, 20, 31, 1}, {185, 306, 0, 1},
};

// Byte 46 and byte 306 are single bytes in the record; every other field lies in a 32-bit word.
uint32_t ReadField(const S_CONFOPTION &o, size_t offset) {
    return offset == 46 || offset == 306 || offset == 52 ? o.U8(offset) : o.U32(offset);
}
void WriteField(S_CONFOPTION &o, size_t offset, uint32_t value) {
    if (offset == 46 || offset == 306 || offset == 52)
        o.SetU8(offset, static_cast<uint8_t>(value));
    else
        o.SetU32(offset, value);
}

uint32_t Bits(const S_CONFOPTION &o, size_t offset, unsigned shift, unsigned width) {
    return (ReadField(o, offset) >> shift) & ((1u << width) - 1u);
}
void SetBits(S_CONFOPTION &o, size_t offset, unsigned shift, unsigned width, uint32_t value) {
    const uint32_t mask = ((1u << width) - 1u) << shift;
    WriteField(o, offset, (ReadField(o, offset) & ~mask) | ((value << shift) & mask));
}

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

BOOL IConfDlg::ApplyOptionKeyToRecord(S_CONFOPTION &option, int key, uint32_t value) {
    for (const OptionField &f : kOptionFields) {
        if (f.key != key)
            continue;
        SetBits(option, f.offset, f.shift, f.width, value);
        if (key == 129 && Bits(option, 46, 0, 2) == 1)
            SetBits(option, 46, 0, 2, 3);
        if (key == 185 && (option.U32(0) & (1u << 12)))
            SetBits(option, 306, 0, 1, 0);
        return TRUE;
    }
    return FALSE;
}

void IConfDlg::OnOptionKey(int key, const std::wstring &valueText) {
    if (key < 0 || key > 186)
        return;
    const uint32_t value = static_cast<uint32_t>(_wtoi(valueText.c_str()));
    if (ApplyOptionKeyToRecord(confOption, key, value))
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
        if (optionKeyCounts[131] == 0) {
            mediaShareBitrate.values.clear();
            mediaShareBitrate.selection = 0;
        }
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
        SetBits(confOption, 46, shift, 2, 0);
        AddChoice(list, static_cast<WORD>(value), static_cast<int>(optionKeyCounts[static_cast<size_t>(key)]),
                  0);
        ++optionKeyCounts[static_cast<size_t>(key)];
        break;
    }
    case 132: {
        const std::vector<std::wstring> parts = SplitFields(valueText, L'|');
        autoRecordSettings.startTrigger = 0;
        autoRecordSettings.stopTrigger = 0;
        SetBits(confOption, 24, 12, 2, static_cast<uint32_t>(_wtoi(parts[0].c_str())));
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

void IConfDlg::AddOfferedValue(WORD kbps) {
    mediaShareBitrate.values.push_back(kbps);
}

void IConfDlg::AddMediaShareFpsChoice(WORD value, int index) {
    AddChoice(mediaShareMaxFps, value, index, Bits(confOption, 46, 3, 2));
}

void IConfDlg::AddMediaShareSizeChoice(WORD value, int index) {
    AddChoice(mediaShareMaxSize, value, index, Bits(confOption, 46, 5, 2));
}

void IConfDlg::SetPageUrl(int type, const std::wstring &address, int width, int height) {
    if (type < 0 || type > 5)
        return;
    webPageUrls[static_cast<size_t>(type)] = address;
    if (type == 1 || type == 3 || type == 5)
        webPageSizes[static_cast<size_t>(type)] = SIZE{width, height};
}

void IConfDlg::ApplySystemOptions() {
    const std::u16string host16 = confOption.Text(242, 32);
    const std::wstring host(host16.begin(), host16.end());
    webPageUrls[1] = classlib::Format(L"http://%s/invite/invite.asp", host.c_str());
    webPageUrls[2] = classlib::Format(L"http://%s/invite/invite_phone.asp", host.c_str());
    webPageUrls[0] = classlib::Format(L"http://%s/LectureEvaluate.asp", host.c_str());
    webPageUrls[3] = classlib::Format(L"http://%s/User/Room_info.asp", host.c_str());
    webPageUrls[5] = classlib::Format(L"http://%s/User/Conference_Call.asp", host.c_str());

    localUser.dssPort = static_cast<uint16_t>(confOption.U32(32) & 0xFFFFu);
    if (Bits(confOption, 24, 14, 4) > 3)
        SetBits(confOption, 24, 14, 4, 1);

    for (size_t i = 0; i < 5; ++i) {
        const WORD kbps = confOption.U16(36 + 2 * i);
        if (kbps == 0)
            continue;
        AddOfferedValue(kbps);
        if (i == 0)
            mediaShareBitrate.selection = kbps;
    }
    const WORD fps[] = {5, 15, 30, 0};
    for (int i = 0; i < 4; ++i)
        AddMediaShareFpsChoice(fps[i], i);
    const WORD sizes[] = {480, 720, 0};
    for (int i = 0; i < 3; ++i)
        AddMediaShareSizeChoice(sizes[i], i);

    const uint32_t maxFps = Bits(confOption, 12, 7, 5);
    const uint32_t defaultFps = Bits(confOption, 12, 2, 5);
    if (maxFps != 0)
        frameRateMax = maxFps;
    if (defaultFps != 0)
        frameRateSetting = defaultFps;
    if (frameRateSetting > frameRateMax)
        frameRateSetting = frameRateMax;
    if (Bits(confOption, 4, 0, 5) > frameRateMax)
        SetBits(confOption, 4, 0, 5, frameRateMax);
}
