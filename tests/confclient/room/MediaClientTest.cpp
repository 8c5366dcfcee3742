// Through the real program: Velmora.exe in a room of its own on the stand-in server with a
// participant the server made. The File popup's push item, chosen by keys while the popup is
// tracked, and the open dialog filled in from here send a file as an offer and paced chunks; a
// file the participant pushes is stored beside an older one of the same name in "SavePath".
#include "ClientFixture.h"
#include "Lobby.h"
#include "Rooms.h"
#include "StandinCodecs.h"

#include "net/wire/WireBytes.h"

#include <gtest/gtest.h>
#include <richedit.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeout = 20000;
constexpr uint16_t kOffer = 520, kOfferInfo = 521, kCancel = 522, kData = 524, kDataInfo = 525;
constexpr int kChatOutput = 1017;

DWORD ProcessOf(HWND w) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(w, &process);
    return process;
}

struct Search {
    DWORD process;
    const wchar_t *className;
    int control; // a control the window holds, 0 for any
    HWND exclude;
    HWND found;
};

BOOL CALLBACK Match(HWND top, LPARAM p) {
    auto *s = reinterpret_cast<Search *>(p);
    wchar_t cls[32] = {};
    ::GetClassNameW(top, cls, 32);
    if (top != s->exclude && ProcessOf(top) == s->process && ::IsWindowVisible(top) &&
        (!s->className || std::wstring(cls) == s->className) &&
        (!s->control || ::GetDlgItem(top, s->control))) {
        s->found = top;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of the process of that class holding that control.
HWND FindTop(DWORD process, const wchar_t *className, int control, HWND exclude = nullptr) {
    Search s{process, className, control, exclude, nullptr};
    ::EnumWindows(Match, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

BOOL CALLBACK MatchChild(HWND child, LPARAM p) {
    auto *s = reinterpret_cast<Search *>(p);
    if (::GetDlgItem(child, s->control)) {
        s->found = child;
        return FALSE;
    }
    return TRUE;
}

// A child window (at any depth) of the top-level windows of the process holding that control.
HWND FindChildHolder(DWORD process, int control) {
    struct Tops {
        DWORD process;
        std::vector<HWND> found;
    } tops{process, {}};
    ::EnumWindows(
        [](HWND top, LPARAM p) -> BOOL {
            auto *t = reinterpret_cast<Tops *>(p);
            if (ProcessOf(top) == t->process)
                t->found.push_back(top);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tops));
    for (const HWND top : tops.found) {
        Search s{process, nullptr, control, nullptr, nullptr};
        ::EnumChildWindows(top, MatchChild, reinterpret_cast<LPARAM>(&s));
        if (s.found)
            return s.found;
    }
    return nullptr;
}

std::string Pattern(size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 13 + i / 509) & 0xFF);
    return bytes;
}

class MediaClient : public RealClientTest {
protected:
    void SetUp() override {
        RealClientTest::SetUp();
        if (HasFatalFailure())
            return;
        // The room offers the push item (option word 20 bit 4) and media sharing (mode 3).
        std::vector<uint8_t> options = server.OptionsRecord();
        wire::StoreLE32(options.data() + 20, wire::LoadLE32(options.data() + 20) | (1u << 4));
        options[46] = static_cast<uint8_t>((options[46] & ~3u) | 3u);
        server.SetOptionsRecord(options);
        WriteRegString(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"SavePath", saved.Path().c_str());
        lobby.Install();
        rooms.Install();
    }
    std::string Log() { return ClientProcess::ReadTodaysLog(program.Path()); }
    // The client's open dialog: the name box is an edit alone (1152) or inside a combo box (1148).
    HWND OpenDialog() const {
        const HWND dialog = FindTop(client.Id(), L"#32770", 1148, main);
        return dialog ? dialog : FindTop(client.Id(), L"#32770", 1152, main);
    }
    // The open dialog, once shown, takes the path and is confirmed.
    bool ChooseInOpenDialog(const std::wstring &path) {
        return ClientProcess::ChooseInFileDialog(
            [&] { return OpenDialog(); }, path,
            [&](const std::function<bool()> &condition, DWORD timeoutMs) {
                return page.WaitFor(condition, timeoutMs);
            },
            kTimeout);
    }

    // The text of a range of the client's rich edit, read through a buffer in the client's memory
    // (EM_GETTEXTRANGE carries a pointer that is not copied between processes).
    std::wstring RemoteTextRange(HWND edit, LONG from, LONG to) const {
        classlib::UniqueHandle process(
            ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, client.Id()));
        if (!process || to <= from)
            return std::wstring();
        const size_t units = static_cast<size_t>(to - from) + 1;
        BYTE *remote =
            static_cast<BYTE *>(::VirtualAllocEx(process.Get(), nullptr, sizeof(TEXTRANGEW) + units * 2,
                                                 MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (!remote)
            return std::wstring();
        TEXTRANGEW range{{from, to}, reinterpret_cast<LPWSTR>(remote + sizeof(TEXTRANGEW))};
        std::wstring text(units, L'\0');
        if (::WriteProcessMemory(process.Get(), remote, &range, sizeof(range), nullptr)) {
            const LRESULT got = ::SendMessageW(edit, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(remote));
            if (!::ReadProcessMemory(process.Get(), range.lpstrText, text.data(), units * 2, nullptr))
                text.clear();
            text.resize(got > 0 && static_cast<size_t>(got) < units ? static_cast<size_t>(got) : 0);
        } else {
            text.clear();
        }
        ::VirtualFreeEx(process.Get(), remote, 0, MEM_RELEASE);
        return text;
    }

    // The File popup's push item chosen by keys, and the file chosen in the open dialog. The item
    // is enabled once the client has counted the participant, which it may not have done when
    // the popup first opens: then the popup is closed and opened again.
    void PushByKeys(const std::wstring &path) {
        bool shown = false;
        for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
            ::PostMessageW(bar, WM_COMMAND, MAKEWPARAM(1376, BN_CLICKED), 0);
            HWND popup = nullptr;
            ASSERT_TRUE(page.WaitFor([&] { return (popup = FindTop(client.Id(), L"#32768", 0)) != nullptr; },
                                     kTimeout))
                << Log();
            // Open, Save, Print, Memo (the separator is passed over), then the push item.
            for (int i = 0; i < 5; ++i)
                ::PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
            ::PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
            shown = page.WaitFor([&] { return OpenDialog() != nullptr; }, 3000);
            if (!shown && ::IsWindow(popup) && ::IsWindowVisible(popup))
                ::PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
            page.WaitFor([&] { return shown || FindTop(client.Id(), L"#32768", 0) == nullptr; }, kTimeout);
        }
        ASSERT_TRUE(ChooseInOpenDialog(path)) << Log();
    }

    // The client in a room of its own with the participant "Bo Lind" (user index 9); the page's
    // option keys ("key\nvalue\n") are given before the room opens.
    void EnterRoomWithParticipant(std::initializer_list<const wchar_t *> optionKeys = {}) {
        ASSERT_TRUE(client.Start(program.Path(), Login()));
        ASSERT_TRUE(page.WaitFor(
            [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 242) > 0; }, kTimeout));
        main = client.WaitForWindow(L"Velmora", kTimeout);
        ASSERT_NE(main, nullptr);
        for (const wchar_t *key : optionKeys)
            page.SendCommand(main, 417, key);
        page.SendCommand(main, 400, L"2\nM-1\nMedia room\n");
        ASSERT_TRUE(page.WaitFor(
            [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 321) > 0; }, kTimeout))
            << Log();
        const auto snapshot = rooms.Snapshot();
        ASSERT_EQ(snapshot.size(), 1u);
        peerChannel = rooms.AddTestMember(snapshot[0].roomIndex, {9, 0, 0, u"bo", u"Bo Lind"});
        ASSERT_NE(peerChannel, 0xFFFF);
        ASSERT_TRUE(
            page.WaitFor([&] { return (bar = FindTop(client.Id(), nullptr, 1376)) != nullptr; }, kTimeout))
            << Log();
    }

    // Open in the media-share tool bar, the file chosen in the open dialog, then Play: the
    // record (564) and a playing state (566) reach the server.
    void ShareAndPlay(const std::wstring &path) {
        HWND toolBar = nullptr;
        ASSERT_TRUE(page.WaitFor([&] { return (toolBar = FindChildHolder(client.Id(), 20013)) != nullptr; },
                                 kTimeout))
            << Log();
        // The server gives the local user (channel 0, the room's opener) every right, media sharing
        // among them; Open is pressed again until that notice has been taken.
        ASSERT_TRUE(server.Send(411, {0, 0, 0x1F, 0}));
        auto refusals = [&] {
            size_t n = 0;
            const std::string log = Log();
            for (size_t at = log.find("no media-share right"); at != std::string::npos;
                 at = log.find("no media-share right", at + 1))
                ++n;
            return n;
        };
        bool shown = false;
        for (int attempt = 0; attempt < 10 && !shown; ++attempt) {
            const size_t before = refusals();
            ::PostMessageW(toolBar, WM_COMMAND, MAKEWPARAM(20013, BN_CLICKED), 0);
            page.WaitFor([&] { return OpenDialog() != nullptr || refusals() > before; }, kTimeout);
            shown = OpenDialog() != nullptr;
        }
        ASSERT_TRUE(shown) << Log();
        ASSERT_TRUE(ChooseInOpenDialog(path)) << Log();

        standin::ServerPacket record;
        ASSERT_TRUE(server.WaitForPacket(564, kTimeout, &record)) << Log();
        ASSERT_EQ(record.body.size(), 532u);
        const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
        EXPECT_EQ(standin::TextField(record.body, 8, 260), std::u16string(name.begin(), name.end()));
        ::PostMessageW(toolBar, WM_COMMAND, MAKEWPARAM(20014, BN_CLICKED), 0);
        ASSERT_TRUE(page.WaitFor(
            [&] {
                for (const standin::ServerPacket &p : server.Received())
                    if (p.code == 566 && p.body.size() == 4 && (wire::LoadLE32(p.body.data()) & 0xCu) == 8u)
                        return true;
                return false;
            },
            kTimeout))
            << Log();
    }

    // The headers of the media-share frames (2201) the server got, once there are two or more.
    std::vector<standincodec::PacketHeader> SharedFrames() {
        std::vector<standincodec::PacketHeader> frames;
        EXPECT_TRUE(page.WaitFor(
            [&] {
                size_t n = 0;
                for (const standin::ServerPacket &p : server.Received())
                    n += p.code == 2201 ? 1 : 0;
                return n >= 2;
            },
            kTimeout))
            << Log();
        for (const standin::ServerPacket &p : server.Received()) {
            if (p.code != 2201)
                continue;
            standincodec::PacketHeader h{};
            EXPECT_TRUE(standincodec::ReadHeader(p.body.data(), static_cast<int32_t>(p.body.size()), h))
                << p.body.size() << " bytes";
            frames.push_back(h);
        }
        return frames;
    }

    testsupport::RegistryValueGuard saveGuard{HKEY_CURRENT_USER, ClientProcess::kAppKey, L"SavePath"};
    testsupport::TempFolder saved, files;
    standin::Lobby lobby{server};
    standin::Rooms rooms{server, &lobby};
    HWND main = nullptr, bar = nullptr;
    uint16_t peerChannel = 0xFFFF;
};

TEST_F(MediaClient, PushesAFileInPacedChunksAndStoresAPushedFileUnderAFreeName) {
    EnterRoomWithParticipant();
    if (HasFatalFailure())
        return;
    const std::string bytes = Pattern(200000);
    const std::wstring path = files.File(L"slides.bin");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes));

    // The File button tracks its popup; Down moves through its items, Enter chooses one.
    PushByKeys(path);
    if (HasFatalFailure())
        return;

    standin::ServerPacket offer;
    ASSERT_TRUE(server.WaitForPacket(kOffer, kTimeout, &offer)) << Log();
    ASSERT_EQ(offer.body.size(), 526u);
    EXPECT_EQ(wire::LoadLE32(offer.body.data() + 2), 200000u);
    EXPECT_EQ(standin::TextField(offer.body, 6, 260), u"slides.bin");
    const uint16_t own = wire::LoadLE16(offer.body.data());
    ASSERT_TRUE(page.WaitFor([&] { return server.CountOf(kData) >= 146; }, kTimeout)) << Log();
    std::string sent;
    size_t chunks = 0, full = 0;
    for (const standin::ServerPacket &p : server.Received()) {
        if (p.code != kData)
            continue;
        ASSERT_GE(p.body.size(), 2u);
        EXPECT_EQ(wire::LoadLE16(p.body.data()), own);
        ++chunks;
        full += p.body.size() == 2 + 1372 ? 1 : 0;
        sent.append(p.body.begin() + 2, p.body.end());
    }
    EXPECT_EQ(chunks, 146u);
    EXPECT_EQ(full, 145u);
    EXPECT_TRUE(sent == bytes);

    // The participant pushes "a.txt"; the one in the save folder stays, the new one is "a(1).txt".
    ASSERT_TRUE(testsupport::WriteFileBytes(saved.File(L"a.txt"), "older"));
    const std::string pushed = Pattern(3000);
    std::vector<uint8_t> body(526, 0);
    wire::StoreLE16(body.data(), peerChannel);
    wire::StoreLE32(body.data() + 2, static_cast<uint32_t>(pushed.size()));
    const std::u16string name = u"a.txt";
    for (size_t i = 0; i < name.size(); ++i)
        wire::StoreLE16(body.data() + 6 + 2 * i, name[i]);
    // The end of the own push leaves the window idle before the offer arrives.
    ASSERT_TRUE(page.WaitFor(
        [&] { return Log().find("file push slides.bin: 200000 of 200000") != std::string::npos; }, kTimeout))
        << Log();
    ASSERT_TRUE(server.Send(kOfferInfo, body));
    for (size_t at = 0; at < pushed.size(); at += 1372) {
        const size_t n = std::min<size_t>(1372, pushed.size() - at);
        std::vector<uint8_t> chunk(2 + n);
        wire::StoreLE16(chunk.data(), peerChannel);
        std::memcpy(chunk.data() + 2, pushed.data() + at, n);
        ASSERT_TRUE(server.Send(kDataInfo, chunk));
    }
    ASSERT_TRUE(
        page.WaitFor([&] { return testsupport::ReadFileBytes(saved.File(L"a(1).txt")) == pushed; }, kTimeout))
        << Log();
    EXPECT_EQ(testsupport::ReadFileBytes(saved.File(L"a.txt")), "older");
}

// The sender's push line in the chat ends with the cancel link; a click on it withdraws the push
// from the server (522) and the send stops short of the file's end.
TEST_F(MediaClient, TheChatsCancelLinkWithdrawsTheRunningPush) {
    EnterRoomWithParticipant();
    if (HasFatalFailure())
        return;
    const std::wstring path = files.File(L"long.bin");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, Pattern(2000000)));
    PushByKeys(path);
    if (HasFatalFailure())
        return;
    HWND output = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            const HWND chat = FindChildHolder(client.Id(), kChatOutput);
            output = chat ? ::GetDlgItem(chat, kChatOutput) : nullptr;
            return output != nullptr;
        },
        kTimeout))
        << Log();
    // The progress line ends with the cancel link and a line break, so the link's text stands
    // just before the empty last line.
    const std::wstring cancel = L"Cancel";
    const LONG n = static_cast<LONG>(cancel.size());
    LRESULT linkAt = -1;
    std::wstring seen;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            const LRESULT lines = ::SendMessageW(output, EM_GETLINECOUNT, 0, 0);
            const LRESULT last = ::SendMessageW(output, EM_LINEINDEX, static_cast<WPARAM>(lines - 1), 0);
            if (lines < 2 || last < n + 1)
                return false;
            seen = RemoteTextRange(output, static_cast<LONG>(last) - 1 - n, static_cast<LONG>(last) - 1);
            if (seen != cancel)
                return false;
            linkAt = last - 1 - n / 2;
            return true;
        },
        kTimeout))
        << std::string(seen.begin(), seen.end()) << Log();
    ASSERT_LT(server.CountOf(kData), 1458u) << "the push ended before the click";
    // Rich Edit 2.0 answers a character index with the point packed in the result.
    const LRESULT point = ::SendMessageW(output, EM_POSFROMCHAR, static_cast<WPARAM>(linkAt), 0);
    const LPARAM at = MAKELPARAM(LOWORD(point) + 1, HIWORD(point) + 3);
    ::PostMessageW(output, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(output, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(output, WM_LBUTTONUP, 0, at);
    standin::ServerPacket withdrawn;
    ASSERT_TRUE(server.WaitForPacket(kCancel, kTimeout, &withdrawn)) << Log();
    ASSERT_EQ(withdrawn.body.size(), 2u);
    ASSERT_TRUE(
        page.WaitFor([&] { return Log().find("file push long.bin: ") != std::string::npos; }, kTimeout))
        << Log();
    EXPECT_EQ(Log().find("file push long.bin: 2000000 of 2000000"), std::string::npos) << Log();
    EXPECT_EQ(server.CountOf(kCancel), 1u);
}

// Open in the media-share tool bar, the file chosen in the open dialog: the record (564), the
// state (566), the file's sound (2202) and its encoded pictures (2201) reach the server; Play
// keeps it playing.
TEST_F(MediaClient, SharesAMediaFileFromTheToolBar) {
    EnterRoomWithParticipant();
    if (HasFatalFailure())
        return;
    const std::wstring path = files.File(L"clip.avi");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, "a pretend film"));
    ShareAndPlay(path);
    if (HasFatalFailure())
        return;
    standin::ServerPacket sound;
    ASSERT_TRUE(server.WaitForPacket(2202, kTimeout, &sound)) << Log();
    EXPECT_FALSE(sound.body.empty());

    // The file's pictures go out encoded as media-share frames (2201): the first frame is a key
    // frame, and every packet carries the file's own 320 x 240 picture.
    const std::vector<standincodec::PacketHeader> frames = SharedFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().keyFrame, 1u);
    EXPECT_EQ(frames.front().payloadType, standincodec::kPayloadH264);
    for (const standincodec::PacketHeader &h : frames) {
        EXPECT_EQ(h.pictureWidth, 320u);
        EXPECT_EQ(h.pictureHeight, 240u);
    }
}

// The page offers 15, 5, 30 fps and no limit for media sharing, 15 first: the frames of a shared
// file (25 fps of its own) go out encoded at 15 fps. "5 fps" chosen by keys from the Tool popup's
// media-share frame-rate submenu then brings frames of 5 fps.
TEST_F(MediaClient, TheFrameRateLimitOfThePageAndOfTheToolMenuHoldsForTheSharedFrames) {
    // Without the desktop-share item the media-share submenu is the fourth item from the end.
    std::vector<uint8_t> options = server.OptionsRecord();
    wire::StoreLE32(options.data() + 32, wire::LoadLE32(options.data() + 32) & ~(1u << 17));
    server.SetOptionsRecord(options);
    EnterRoomWithParticipant({L"134\n15\n", L"134\n5\n", L"134\n30\n", L"134\n0\n"});
    if (HasFatalFailure())
        return;
    const std::wstring path = files.File(L"limited.avi");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, "a pretend film"));
    ShareAndPlay(path);
    if (HasFatalFailure())
        return;
    const std::vector<standincodec::PacketHeader> frames = SharedFrames();
    ASSERT_FALSE(frames.empty());
    for (const standincodec::PacketHeader &h : frames)
        EXPECT_EQ(h.frameRate, 15u);

    // The Tool button tracks its popup: End and Up three times reach the media-share submenu,
    // Right opens it; End and Up reach its frame-rate submenu, Right opens it at "5 fps".
    ::PostMessageW(bar, WM_COMMAND, MAKEWPARAM(1377, BN_CLICKED), 0);
    HWND popup = nullptr;
    ASSERT_TRUE(
        page.WaitFor([&] { return (popup = FindTop(client.Id(), L"#32768", 0)) != nullptr; }, kTimeout))
        << Log();
    for (const WPARAM key : {VK_END, VK_UP, VK_UP, VK_UP, VK_RIGHT, VK_END, VK_UP, VK_RIGHT, VK_RETURN})
        ::PostMessageW(popup, WM_KEYDOWN, key, 0);
    const bool closed = page.WaitFor([&] { return FindTop(client.Id(), L"#32768", 0) == nullptr; }, kTimeout);
    for (int i = 0; i < 3 && !closed; ++i)
        if (const HWND open = FindTop(client.Id(), L"#32768", 0))
            ::PostMessageW(open, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(closed) << "the Tool popup stayed open";
    EXPECT_TRUE(page.WaitFor(
        [&] {
            for (const standin::ServerPacket &p : server.Received()) {
                standincodec::PacketHeader h{};
                if (p.code == 2201 &&
                    standincodec::ReadHeader(p.body.data(), static_cast<int32_t>(p.body.size()), h) &&
                    h.frameRate == 5)
                    return true;
            }
            return false;
        },
        kTimeout))
        << Log();
}

// The real bar in the room: its menu and audio rows at their fixed places and the view row from
// x 212; the menu buttons carry their 22-pixel pictures.
TEST_F(MediaClient, TheBarsRowsStandAtTheirPlacesInTheRealProgram) {
    EnterRoomWithParticipant();
    if (HasFatalFailure())
        return;
    const auto place = [&](int id) {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(bar, id), &r);
        ::MapWindowPoints(nullptr, bar, reinterpret_cast<POINT *>(&r), 2);
        return r;
    };
    const RECT file = place(1376), view = place(1379), camera = place(1025), mute = place(1031),
               video = place(1137);
    EXPECT_EQ(file.left, 5);
    EXPECT_EQ(file.top, 5);
    EXPECT_EQ(file.bottom - file.top, 22);
    EXPECT_EQ(view.left, file.right);
    EXPECT_EQ(camera.left, 12);
    EXPECT_EQ(camera.top, 31);
    EXPECT_EQ(mute.left, camera.right + 9);
    EXPECT_EQ(video.left, 212);
    EXPECT_EQ(video.top, 28);
}

} // namespace
