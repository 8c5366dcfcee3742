#include "MessengerText.h"

#include <cwchar>

namespace messenger {

namespace {

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return 0;
}

uint8_t Pair(const std::wstring &text, size_t at) {
    const int high = at < text.size() ? HexDigit(text[at]) : 0;
    const int low = at + 1 < text.size() ? HexDigit(text[at + 1]) : 0;
    // A lone last digit is the pair's value, as a two-digit field cut short reads.
    return static_cast<uint8_t>(at + 1 < text.size() ? high * 16 + low : high);
}

} // namespace

Box PlaceWindow(const std::wstring &saved, int minWidth, int workWidth, int workHeight, const Box *frame) {
    int fields[4] = {0, 0, 0, 0};
    const wchar_t *at = saved.c_str();
    for (int &field : fields) {
        if (*at == L'\0')
            break;
        wchar_t *end = nullptr;
        const long value = std::wcstol(at, &end, 10);
        field = end == at ? 0 : static_cast<int>(value);
        const wchar_t *comma = std::wcschr(at, L',');
        if (!comma)
            break;
        at = comma + 1;
    }
    Box box{fields[0], fields[1], fields[2], fields[3]};
    if (box.width < minWidth)
        box.width = minWidth;
    if (box.height < kMinHeight)
        box.height = kDefaultHeight;
    if (box.x < 0)
        box.x = 0;
    if (box.y < 0)
        box.y = 0;
    if (box.x + box.width > workWidth)
        box.x = workWidth - box.width;
    if (box.y + box.height > workHeight)
        box.y = workHeight - box.height;
    if (frame) {
        box.x = frame->x + frame->width / 2 - box.width / 2;
        box.y = frame->y + frame->height / 2 - box.height / 2;
    }
    return box;
}

std::wstring PlacementText(const Box &box) {
    return std::to_wstring(box.x) + L"," + std::to_wstring(box.y) + L"," + std::to_wstring(box.width) + L"," +
           std::to_wstring(box.height);
}

ColouredText SplitColour(const std::wstring &text) {
    ColouredText out;
    out.red = Pair(text, 0);
    out.green = Pair(text, 2);
    out.blue = Pair(text, 4);
    if (text.size() > 6)
        out.message = text.substr(6);
    return out;
}

} // namespace messenger
