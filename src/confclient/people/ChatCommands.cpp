/*
 * Matches one chat line against a chain of commands, the first match winning, and returns an
 * Outcome that tells the chat which line to insert and what to run after it. Reports are formatted
 * from the session's current state. Packed settings go from ValueAfter through a clamp, mask or
 * range test into Store, which rewrites a few bits of an option word; the share settings are then
 * also announced through SendSharerCommand. Without a session only "/time" has an effect, because
 * it is handled before the null test.
 */
#include "ChatCommands.h"

#include "RoomTxtChatDlg.h"
#include "media/RVideoDlg.h"
#include "media/RoomVideoViewDlg.h"
#include "media/SVideoDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomSecondVideoDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include "classlib/Format.h"

#include <array>
#include <climits>
#include <cwctype>

namespace chatcommands {

namespace {

// Option word 32: the desktop-share quality (bits 18..21), frame-rate step (22..24), colour mode
// (25..26) and desktop-video profile (28..30); option word 24: local-recording quality (14..17).
struct BitField {
    size_t word;
    unsigned shift;
    uint32_t mask;
};
constexpr BitField kShareQuality{32, 18, 0xF};
constexpr BitField kShareFrameStep{32, 22, 0x7};
constexpr BitField kShareColour{32, 25, 0x3};
constexpr BitField kDesktopProfile{32, 28, 0x7};
constexpr BitField kRecordQuality{24, 14, 0xF};

constexpr COLORREF kRed = 0x000000FF;

void Store(IConfDlg *s, const BitField &field, uint32_t value) {
    if (!s)
        return;
    // Only the field's own bits are cleared and refilled, so the other settings packed into the
    // same word survive. Storing 8 as share quality clears 0x3C0000 and sets 0x200000; masking the
    // value keeps an oversized one from spilling into the next field.
    const uint32_t word = s->confOption.U32(field.word) & ~(field.mask << field.shift);
    s->confOption.SetU32(field.word, word | ((value & field.mask) << field.shift));
}

bool EqualNoCase(const std::wstring &a, const wchar_t *b) {
    const std::wstring other(b);
    if (a.size() != other.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(other[i]))
            return false;
    return true;
}

// The length test comes first, so a text shorter than the prefix fails at once. n must be the
// prefix's full length, since a larger one would read past the end of the literal.
bool StartsNoCase(const std::wstring &text, const wchar_t *prefix, size_t n) {
    return text.size() >= n && EqualNoCase(text.substr(0, n), std::wstring(prefix, n).c_str());
}

std::wstring Trimmed(std::wstring text) {
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return {};
    const size_t last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

// The renderer of the own picture: the sender's when a camera type is set, else pane 0's.
std::wstring RendererName(IConfDlg *s, CSVideoDlg *sender, uint8_t cameraType) {
    if (cameraType != 0 && sender && sender->SendControl().m_hWnd)
        return sender->SendControl().GetRendererName();
    if (s->videoView)
        if (CRVideoDlg *pane = s->videoView->GetVideoWindow(0); pane && pane->Control().m_hWnd)
            return pane->Control().GetRendererName();
    return {};
}

// Neither s nor sender may be null here: Run returns early without a session, and its two calls
// test the sender first.
std::wstring ProfileReport(IConfDlg *s, const wchar_t *heading, CSVideoDlg *sender, uint8_t cameraType,
                           uint32_t sendWidth, uint32_t sendHeight, int fps) {
    RECT window{};
    // A picture window that does not exist yet leaves the rectangle zeroed, and the report then
    // reads WindowSize:0x0.
    if (sender->SendControl().m_hWnd)
        ::GetWindowRect(sender->SendControl().m_hWnd, &window);
    return classlib::Format(
        L"\n*%s\nVideo Renderer:%s\nSendSize:%dx%d\nCaptureSize:%dx%d\nWindowSize:%dx%d\n%d fps, %d kbps\r\n",
        heading, RendererName(s, sender, cameraType).c_str(), static_cast<int>(sendWidth),
        static_cast<int>(sendHeight), static_cast<int>(sender->captureWidth),
        static_cast<int>(sender->captureHeight), static_cast<int>(window.right - window.left),
        static_cast<int>(window.bottom - window.top), fps, static_cast<int>(sender->currentKbps));
}

// The value of a prefix command: the number after n characters when the text is longer, else
// the default; then held within the command's range.
int PrefixValue(const std::wstring &text, size_t n, int fallback, int hi) {
    // For "/JQ" alone this gives the default 6, "/JQ 12" is held at 9 and "/JQ -3" at 0. A longer
    // text without digits, such as "/JQ x", gives 0 and not the default, because ValueAfter finds
    // no number.
    return Clamp(text.size() > n ? ValueAfter(text, n) : fallback, 0, hi);
}

} // namespace

int ValueAfter(const std::wstring &text, size_t n) {
    size_t at = n;
    while (at < text.size() && (text[at] == L' ' || text[at] == L'\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+'))
        negative = text[at++] == L'-';
    long long value = 0;
    // Digits beyond the int range are still consumed but no longer added, so value never exceeds
    // INT_MAX * 10 + 9 and cannot overflow. "99999999999" stops growing at 9999999999 and comes
    // back as INT_MAX.
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at)
        if (value <= INT_MAX)
            value = value * 10 + (text[at] - L'0');
    if (negative)
        value = -value;
    return static_cast<int>(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value);
}

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// "5,23" becomes "speed=5;crf=23;" and "5,0" becomes "speed=5;", as a crf of exactly "0" is left
// out. Text from a second comma on is dropped.
std::wstring CodecOption(const std::wstring &arguments) {
    const size_t comma = arguments.find(L',');
    std::wstring speed = arguments.substr(0, comma);
    std::wstring crf;
    if (comma != std::wstring::npos) {
        const size_t next = arguments.find(L',', comma + 1);
        crf = arguments.substr(comma + 1, next == std::wstring::npos ? std::wstring::npos : next - comma - 1);
    }
    // The minimum lets resize only shorten a field; a plain resize would pad a short one with null
    // characters.
    speed.resize(std::min(speed.size(), kMaxCodecField));
    crf.resize(std::min(crf.size(), kMaxCodecField));
    if (EqualNoCase(crf, L"0"))
        return L"speed=" + speed + L";";
    return L"speed=" + speed + L";crf=" + crf + L";";
}

Outcome Run(CRoomTxtChatDlg &chat, IConfDlg *s, const std::wstring &text) {
    Outcome out;
    out.colour = EqualNoCase(text, L"/time") ? 0 : kRed;
    // Returns a copy of out as it stands at the call, so a command that wants a follow-up step
    // must set out.after before reporting.
    const auto report = [&out](std::wstring line) {
        out.insert = TRUE;
        out.line = std::move(line);
        return out;
    };
    if (EqualNoCase(text, L"/time")) {
        chat.timestamps = chat.timestamps ? FALSE : TRUE;
        if (const HWND input = chat.InputField())
            ::SetFocus(input);
        return out;
    }
    if (!s)
        return out;
    if (EqualNoCase(text, L"/state")) {
        const S_LOCALUSERINFO me = s->GetLocalUserInfo();
        return report(classlib::Format(L"\n*State\n%s, %d, RoomIndex:%d, UserIndex:%d, Channel:%d\r\n",
                                       me.serverAddress.c_str(), static_cast<int>(me.port),
                                       static_cast<int>(s->roomIndex), static_cast<int>(me.userIndex),
                                       static_cast<int>(s->myChannel)));
    }
    if (EqualNoCase(text, L"/profile")) {
        if (s->IsDocumentRoom() || !s->myVideo)
            return out;
        return report(ProfileReport(s, L"Profile Info", s->myVideo, s->camState.ownType, s->ownSendWidth,
                                    s->ownSendHeight, s->framerate));
    }
    if (EqualNoCase(text, L"/profilesv")) {
        if (s->IsDocumentRoom() || !s->secondVideo || !s->secondVideo->sender)
            return out;
        return report(ProfileReport(s, L"SecondVideo Profile Info", s->secondVideo->sender,
                                    s->camState2.ownType, s->secondWidth, s->secondHeight,
                                    s->framerateSecond));
    }
    if (EqualNoCase(text, L"/video")) {
        if (s->IsDocumentRoom())
            return out;
        out.after = AfterStep::VideoStats;
        return report(L"\n*Video stats\n");
    }
    // The current frame rate is handed back unchanged and only the last argument is new, from 0 to
    // 5000. A bare "/bitrate" passes 0.
    if (StartsNoCase(text, L"/bitrate", 8)) {
        // Only a clamped number reaches the sender.
        s->SetFramerate(FALSE, s->framerate, PrefixValue(text, 8, 0, 5000));
        return out;
    }
    if (StartsNoCase(text, L"/JQ", 3)) {
        Store(s, kShareQuality, static_cast<uint32_t>(PrefixValue(text, 3, 6, 9)));
        s->SendSharerCommand(2004, 0xFFFF, 0xFFFF);
        return out;
    }
    if (StartsNoCase(text, L"/MF", 3)) {
        Store(s, kShareFrameStep, static_cast<uint32_t>(PrefixValue(text, 3, 3, 6)));
        s->SendSharerCommand(2003, 0xFFFF, 0xFFFF);
        return out;
    }
    if (StartsNoCase(text, L"/COLOR", 6)) {
        Store(s, kShareColour, static_cast<uint32_t>(PrefixValue(text, 6, 0, 2)));
        s->SendSharerCommand(2005, 0xFFFF, 0xFFFF);
        return out;
    }
    if (EqualNoCase(text, L"/voice")) {
        s->voiceLogOpen = 1;
        if (s->roomCtrl)
            s->roomCtrl->ShowVoiceLogDialog();
        return out;
    }
    if (EqualNoCase(text, L"/credit")) {
        std::array<std::wstring, 5> names;
        IConfDlg::GetCreditNames(names);
        // Paired with the names by index, so both arrays must keep the same length and order.
        static const wchar_t *const kLabels[5] = {L"Product", L"Rooms", L"Connection", L"Media", L"Board"};
        std::wstring credits = L"\n*Credits\n";
        for (size_t i = 0; i < names.size(); ++i)
            credits += std::wstring(kLabels[i]) + L": " + names[i] + L"\r\n";
        return report(credits);
    }
    if (StartsNoCase(text, L"/wmv", 4)) {
        // The second blank-separated field.
        const size_t blank = text.find(L' ');
        // The number is looked for after the first blank, so a line without one stores 0. It is
        // masked to four bits and not clamped: 20 is stored as 4.
        const int value = blank == std::wstring::npos ? 0 : ValueAfter(text, blank);
        Store(s, kRecordQuality, static_cast<uint32_t>(value) & 0xFu);
        return out;
    }
    if (StartsNoCase(text, L"/codec", 6)) {
        if (text.size() <= 6)
            return out;
        // The character after the six of the command is skipped as the separator, so "/codec 5,23"
        // passes on "5,23".
        s->codecOption = CodecOption(text.size() > 7 ? text.substr(7) : std::wstring());
        return report(L"Codec Option : " + s->codecOption + L"\r\n");
    }
    if (StartsNoCase(text, L"/dsprofile", 10)) {
        const int profile = text.size() > 10 ? ValueAfter(text, 11) : 0;
        // Unlike the clamped commands, a profile outside 0 to 2 is refused and the stored one
        // stays as it was.
        if (profile < 0 || profile > 2)
            return out;
        Store(s, kDesktopProfile, static_cast<uint32_t>(profile));
        return out;
    }
    if (EqualNoCase(text, L"/reset")) {
        if (!s->IsDocumentRoom())
            out.after = AfterStep::ResetStats;
        return out;
    }
    // Reached only when no test above matched; insert is still FALSE, so the line leaves a log
    // entry and no report.
    AddLog(LOG_ERROR, L"[CRoomTxtChatDlg] no command runs the line \"%s\"", Trimmed(text).c_str());
    return out;
}

} // namespace chatcommands
