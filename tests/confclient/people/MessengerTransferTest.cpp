// Two message windows of one session talk to each other through a loopback that relays their
// commands as the server does (620 arrives as 622, and so on, with the real bodies) into the
// session's own routing: files of 0, 2732 and 1367 bytes, a taken name, the cancels, an offer
// while the own offer is prepared, closing while waiting; the invitations and their bytes.
#include "NeighbourFixture.h"

#include "TestSupport.h"
#include "classlib/WinApp.h"
#include "net/NetMessages.h"
#include "net/wire/ProtocolCodes.h"
#include "net/wire/SenderBodies.h"
#include "people/FileSProgressDlg.h"
#include "people/MessangeDlg.h"
#include "net/RegistryHelpers.h"
#include "people/RoomUserInfo.h"
#include "session/LanguageTextTable.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <richedit.h>

#include <deque>
#include <mutex>

using neighbourtest::NeighbourSession;

namespace {

// Both windows belong to one session and so both send as kOwn. The peers' indices are what tells
// the two windows apart when a command comes back.
constexpr WORD kOwn = 1, kAnn = 7, kBob = 8;
constexpr DWORD kWait = 5000;

struct Sent {
    uint16_t code;
    wire::Bytes body; // as the window's own connection would send it
};

// One window's wire: what it sends is kept and relayed to the session as coming from the peer
// the other window talks to. Data blocks also report their sending, as the connection does.
class Loopback {
public:
    // Each command is built twice: as the window would put it on the wire, which the tests compare
    // byte for byte, and as the other window must see it, with the relayed sender's index in front
    // and kOwn as the addressee.
    class End : public MessengerWire {
    public:
        End(Loopback &l, WORD relayAs) : loop(l), as(relayAs) {}
        bool Connected() override { return loop.connected; }
        void Text(WORD own, WORD peer, const std::wstring &text) override {
            Put(610, wire::body::MessengerText(own, peer, U16(text)),
                wire::body::MessengerText(as, kOwn, U16(text)));
        }
        void FileOffer(WORD own, WORD peer, const std::wstring &name, DWORD size) override {
            Put(620, wire::body::FileOffer(own, peer, U16(name), size),
                wire::body::FileOffer(as, kOwn, U16(name), size));
        }
        void FileAnswer(WORD own, WORD peer, BOOL accept) override {
            Put(630, wire::body::FileAnswer(own, peer, accept), wire::body::FileAnswer(as, kOwn, accept));
        }
        // The peer and the length go along because Deliver() needs both for the notice that this
        // block has left. The other commands leave them at 0.
        void FileData(WORD own, WORD peer, const BYTE *data, UINT length) override {
            Put(640, wire::body::FileData(own, peer, data, length),
                wire::body::FileData(as, kOwn, data, length), peer, length);
        }
        // The relayed invitation carries the room in first place and zeros behind it, so unlike
        // the other commands it does not name the relayed sender.
        void Invite(WORD own, WORD peer, WORD room) override {
            Put(650, wire::body::Invite(own, peer, room), wire::body::Invite(room, 0, 0));
        }
        void InviteAnswer(WORD own, WORD peer, BOOL accept) override {
            Put(660, wire::body::InviteAnswer(own, peer, accept), wire::body::InviteAnswer(as, kOwn, accept));
        }
        std::vector<Sent> sent;

    private:
        // Copies unit by unit, which loses nothing because wchar_t has 16 bits on Windows.
        static std::u16string U16(const std::wstring &s) { return std::u16string(s.begin(), s.end()); }
        // The lock covers both the record and the queue, since a file's blocks may be sent from
        // another thread than the one that delivers. With relay off the command is still recorded,
        // but nothing arrives and no block is reported as sent, so a transfer stands still at that
        // point.
        void Put(uint16_t code, wire::Bytes own, wire::Bytes relayed, WORD sentTo = 0, UINT dataBytes = 0) {
            std::lock_guard<std::mutex> hold(loop.lock);
            sent.push_back({code, std::move(own)});
            if (loop.relay)
                loop.queue.push_back(
                    {static_cast<uint16_t>(code + 2), std::move(relayed), sentTo, dataBytes, code == 640});
        }
        Loopback &loop;
        WORD as;
    };

    explicit Loopback(IConfDlg &s) : session(s) {}
    // Delivers what is queued, on this (the windows') thread. Data blocks past the limit are held
    // back (the sender then waits for its block to leave) until they are released.
    void Deliver() {
        // Runs until the queue is empty, so an answer that a window sends while it handles a
        // command is delivered in the same call.
        for (;;) {
            Item item;
            {
                // The lock is held just for taking an item out. The session is called without it,
                // because a window that answers at once comes back into Put(), which takes the
                // same non-recursive mutex and would block for good.
                std::lock_guard<std::mutex> hold(lock);
                if (queue.empty())
                    return;
                item = std::move(queue.front());
                queue.pop_front();
                // A held block is set aside and the loop goes on, so later commands overtake it.
                // That is how a cancel can reach the receiver while a block is still on its way.
                // With a limit of 3, three blocks pass and the fourth is held.
                if (item.sentNotice && blocksDelivered >= blockLimit) {
                    held.push_back(std::move(item));
                    continue;
                }
                if (item.sentNotice)
                    ++blocksDelivered;
            }
            // The sender hears that its block has left before the other side gets the block. For a
            // held block both wait, which stops the sender there.
            if (item.sentNotice) {
                PacketSentNotice notice{640, item.sentTo, item.dataBytes, {}};
                session.OnPacketSent(notice);
            }
            session.OnPeerMessage(item.code, item.body.data(), static_cast<uint32_t>(item.body.size()), 0);
        }
    }
    bool RunUntil(const std::function<bool()> &done, DWORD ms = kWait) {
        return testsupport::PumpUntil(
            [&] {
                // Delivery comes before each check and takes place between pumped window messages,
                // so the condition sees the result of everything queued up to then. The result
                // must be asserted, as a false return means the time ran out.
                Deliver();
                return done();
            },
            ms);
    }
    // The held blocks go out after everything else queued so far.
    void ReleaseHeld() {
        std::lock_guard<std::mutex> hold(lock);
        // The limit has to go as well, because blocksDelivered is never reset and the next
        // Deliver() would hold the same blocks back again.
        blockLimit = SIZE_MAX;
        queue.insert(queue.end(), std::make_move_iterator(held.begin()), std::make_move_iterator(held.end()));
        held.clear();
    }
    size_t HeldBlocks() {
        std::lock_guard<std::mutex> hold(lock);
        return held.size();
    }
    // Atomic because the wire may be asked from a thread other than the one that sets it.
    std::atomic<bool> connected{true};
    bool relay = true;
    size_t blockLimit = SIZE_MAX;

private:
    // One command on its way to the session, with the code and body already in their received
    // form. sentTo and dataBytes have meaning just when sentNotice is set, that is for a 640.
    struct Item {
        uint16_t code;
        wire::Bytes body;
        WORD sentTo;
        UINT dataBytes;
        bool sentNotice;
    };
    IConfDlg &session;
    std::mutex lock;
    std::deque<Item> queue, held;
    // Counts over the whole life of the loopback, so blockLimit is a total for all transfers and
    // not a limit for each file.
    size_t blocksDelivered = 0;
};

// Sets up one session with two message windows whose wires are crossed: what the sender's window
// sends to Ann comes back as coming from Bob, and so lands in the receiver's window, and the other
// way round. Both ends of a transfer thus run in one process and on one set of users.
class MessengerTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        session.localUser.id = L"me";
        session.localUser.name = L"Me";
        session.localUser.userIndex = kOwn;
        session.AddLobbyUserRecord(kAnn, L"ann", L"Ann");
        session.AddLobbyUserRecord(kBob, L"bob", L"Bob");
        session.savePath = saveFolder.Path();
        // Opens the two windows. The order matters, since the first one takes slot 0 and becomes
        // the sender and the second takes slot 1.
        session.DeliverToMessenger(3, kAnn, L"", FALSE);
        session.DeliverToMessenger(3, kBob, L"", FALSE);
        sender = session.messengers[0];
        receiver = session.messengers[1];
        ASSERT_NE(sender, nullptr);
        ASSERT_NE(receiver, nullptr);
        // The wires are exchanged before a test sends its first command. The windows keep plain
        // pointers to members of this fixture.
        sender->wire = &toAnn;
        receiver->wire = &toBob;
    }
    // Closes the windows while the ends and the loopback they point to still exist, as members are
    // destroyed after TearDown(). A slot is null when the test has closed that window itself.
    void TearDown() override {
        for (CMessangeDlg *window : session.messengers)
            if (window)
                window->CloseOnShutdown();
    }
    // Compares whole lines, so a notice that contains a name or a path must be filled in before it
    // is looked for.
    static bool HasLine(const CMessangeDlg *w, const std::wstring &text) {
        return std::find(w->lines.begin(), w->lines.end(), text) != w->lines.end();
    }
    static int Count(const std::vector<Sent> &sent, uint16_t code) {
        return static_cast<int>(
            std::count_if(sent.begin(), sent.end(), [&](const Sent &s) { return s.code == code; }));
    }
    std::wstring Text(const wchar_t *key) { return session.LoadText(key); }

    NeighbourSession session;
    testsupport::TempFolder saveFolder, sourceFolder;
    // Must stand behind the session and in front of the ends: each of them keeps a reference to
    // the one before it.
    Loopback loop{session};
    // The sender talks to Ann, the receiver to Bob; each one's commands reach the other.
    Loopback::End toAnn{loop, kBob}, toBob{loop, kAnn};
    CMessangeDlg *sender = nullptr;
    CMessangeDlg *receiver = nullptr;
};

// A block carries at most 1366 bytes and a shorter one ends the file. 2732 bytes are two full
// blocks, so a third, empty one has to follow; 1367 bytes end with a block of 1, and an empty file
// is a single block of 0.
TEST_F(MessengerTransfer, FilesArriveWholeInTheSaveFolderBlockByBlock) {
    struct Case {
        const char *name;
        size_t size;
        std::vector<size_t> blocks; // the 640 data lengths
    } cases[] = {
        {"an empty file is one empty block", 0, {0}},
        {"twice 1366 ends with an empty block", 2732, {1366, 1366, 0}},
        {"1367 bytes are 1366 and 1", 1367, {1366, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes(c.size, '\0');
        // The pattern repeats every 256 bytes. As 1366 is 5 * 256 + 86, the second block starts
        // elsewhere in the pattern than the first, so swapped or doubled blocks show up in the
        // comparison.
        for (size_t i = 0; i < c.size; ++i)
            bytes[i] = static_cast<char>((i * 7 + c.size) & 0xFF);
        const std::wstring name = L"f" + std::to_wstring(c.size) + L".bin";
        ASSERT_TRUE(testsupport::WriteFileBytes(sourceFolder.File(name), bytes));
        toAnn.sent.clear();
        // The windows live through all three cases and keep their old lines. From the second case
        // on the "sent" line is there already, so the wait also asks for at least two new lines.
        const size_t lines = sender->lines.size();

        sender->OfferFile(sourceFolder.File(name));
        ASSERT_TRUE(loop.RunUntil([&] { return receiver->IsLinkShown(CMessangeDlg::kOfferLinks); }));
        // While the offer is open the receiver's own file button is off; it must be on again after
        // the transfer.
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(receiver->m_hWnd, 1041)));
        // Link 0 of an offer is its Yes and link 1 its No.
        receiver->OnLinkClicked(receiver->LinkRange(CMessangeDlg::kOfferLinks, 0));
        ASSERT_TRUE(loop.RunUntil([&] {
            return HasLine(sender, Text(L"IDS_MSG_FILESEND_END")) && sender->lines.size() > lines + 1;
        })) << "sender lines "
            << sender->lines.size();
        const std::wstring stored = saveFolder.File(name);
        // The receiver finishes on its own, so its end line is waited for separately. The line
        // names the full path, and the file is read after that.
        ASSERT_TRUE(loop.RunUntil(
            [&] { return HasLine(receiver, FillText(Text(L"IDS_MSG_FILERECV_END"), {stored})); }));
        EXPECT_EQ(testsupport::ReadFileBytes(stored), bytes);
        std::vector<size_t> blocks;
        for (const Sent &s : toAnn.sent)
            if (s.code == 640)
                blocks.push_back(s.body.size() - 8);
        EXPECT_EQ(blocks, c.blocks);
        EXPECT_EQ(Count(toAnn.sent, 620), 1);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(receiver->m_hWnd, 1041)));
        EXPECT_FALSE(sender->IsLinkShown(CMessangeDlg::kCancelLink));
    }
}

// The transfer bar takes the size of its background picture where its template put it; its
// count starts at 500 (an empty bar) behind the bytes that were there before it began.
TEST_F(MessengerTransfer, TheBarTakesItsBackgroundsSizeAndCountsFromWhereItBegan) {
    // Loads the same background the bar uses, so the expected size comes from the resource and not
    // from numbers written here.
    CBLPictureEx picture;
    ASSERT_TRUE(picture.LoadFromResource(classlib::AfxGetResourceHandle(), L"BACKIMAGE", 10444));
    CFileSProgressDlg bar(sender);
    ASSERT_TRUE(bar.Create(CFileSProgressDlg::kTemplate, sender));
    RECT r{};
    ::GetWindowRect(bar.m_hWnd, &r);
    // The bar's corner is turned into the message window's client coordinates, because
    // GetWindowRect() gives screen coordinates even for a child window.
    POINT corner{r.left, r.top};
    ::ScreenToClient(sender->m_hWnd, &corner);
    EXPECT_EQ(r.right - r.left, picture.width);
    EXPECT_EQ(r.bottom - r.top, picture.height);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
    const HWND progress = ::GetDlgItem(bar.m_hWnd, CFileSProgressDlg::kBarControl);
    // Of 5000 bytes 1000 are there already, so 4000 remain and the range is 500 to 500 + 4000.
    // After a block of 1366 the bar stands at 500 + 1366 = 1866, and the percentage is 1366 of
    // 4000, 34.15 cut to 34.
    bar.AddProgress(1000, 0); // before it begins: the bytes already there
    bar.Begin(5000, L"quarterly-report.pdf");
    wchar_t shown[64] = {};
    ::GetDlgItemTextW(bar.m_hWnd, CFileSProgressDlg::kNameControl, shown, 64);
    // The name has 20 characters; the first 12 are shown, followed by three dots.
    EXPECT_STREQ(shown, L"quarterly-re...");
    PBRANGE range{};
    ::SendMessageW(progress, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 500);
    EXPECT_EQ(range.iHigh, 4500);
    bar.AddProgress(1000, 1366);
    EXPECT_EQ(::SendMessageW(progress, PBM_GETPOS, 0, 0), 1866);
    EXPECT_EQ(bar.bar.Text(), L"                34%"); // 1366 of the 4000 bytes still to come
    // The bar is a local object, so its window is destroyed while the object behind it still
    // exists.
    bar.DestroyWindow();
}

// With a.txt and a(1).txt taken, the file goes to a(2).txt: the number stands in front of the
// extension and counts up to the first free name.
TEST_F(MessengerTransfer, ATakenNameGetsTheNextNumberAndTheFileNameIsNoLink) {
    ASSERT_TRUE(testsupport::WriteFileBytes(saveFolder.File(L"a.txt"), "old"));
    ASSERT_TRUE(testsupport::WriteFileBytes(saveFolder.File(L"a(1).txt"), "older"));
    // A file whose name holds the link words: only the offer's own words are clickable.
    ASSERT_TRUE(testsupport::WriteFileBytes(sourceFolder.File(L"a.txt"), "new bytes"));
    sender->OfferFile(sourceFolder.File(L"a.txt"));
    ASSERT_TRUE(loop.RunUntil([&] { return receiver->IsLinkShown(CMessangeDlg::kOfferLinks); }));
    receiver->OnLinkClicked(receiver->LinkRange(CMessangeDlg::kOfferLinks, 0));
    ASSERT_TRUE(loop.RunUntil([&] {
        // The content is read last, after the receiver has left its receiving state; the path
        // alone is known earlier than the bytes are complete.
        return receiver->receivePath == saveFolder.File(L"a(2).txt") && !receiver->receiving &&
               testsupport::ReadFileBytes(saveFolder.File(L"a(2).txt")) == "new bytes";
    }));
    EXPECT_EQ(testsupport::ReadFileBytes(saveFolder.File(L"a.txt")), "old");
    EXPECT_EQ(testsupport::ReadFileBytes(saveFolder.File(L"a(1).txt")), "older");
}

// The sender cancels with a block still on its way: the receiver deletes its partial file when
// the refusal comes, and the block arriving after it writes nothing and makes no file.
TEST_F(MessengerTransfer, TheSendersCancelDeletesThePartialFileAndTellsBothSides) {
    // 50000 bytes make 36 full blocks and one of 824, so stopping after three leaves the transfer
    // well in its middle.
    ASSERT_TRUE(testsupport::WriteFileBytes(sourceFolder.File(L"big.bin"), std::string(50000, 'x')));
    loop.blockLimit = 3;
    sender->OfferFile(sourceFolder.File(L"big.bin"));
    ASSERT_TRUE(loop.RunUntil([&] { return receiver->IsLinkShown(CMessangeDlg::kOfferLinks); }));
    receiver->OnLinkClicked(receiver->LinkRange(CMessangeDlg::kOfferLinks, 0));
    // One held block is a stable point: the sender waits for the notice that it has left and sends
    // no further one. The receiver then has exactly 3 * 1366 = 4098 bytes and one partial file.
    ASSERT_TRUE(loop.RunUntil([&] { return loop.HeldBlocks() == 1; }));
    EXPECT_EQ(receiver->received, 1366u * 3);
    ASSERT_EQ(testsupport::FolderEntries(saveFolder.Path()).size(), 1u);
    ASSERT_TRUE(sender->IsLinkShown(CMessangeDlg::kCancelLink));
    sender->OnLinkClicked(sender->LinkRange(CMessangeDlg::kCancelLink, 0));
    EXPECT_EQ(toAnn.sent.back().code, 630);
    // The accept flag is bit 16 of the first four bytes in little-endian order, hence bit 0 of the
    // third byte.
    EXPECT_EQ(toAnn.sent.back().body[2] & 1, 0); // refuse
    ASSERT_TRUE(loop.RunUntil([&] { return !receiver->receiving && !sender->sending; }));
    EXPECT_TRUE(testsupport::FolderEntries(saveFolder.Path()).empty());
    // The fourth block arrives now, after the receiver has stopped and deleted its file. Its
    // notice also lets the old sender come to its end.
    loop.ReleaseHeld();
    loop.Deliver();
    EXPECT_EQ(loop.HeldBlocks(), 0u);
    EXPECT_TRUE(testsupport::FolderEntries(saveFolder.Path()).empty());
    // The line names Bob because the receiver's window takes its peer to be Bob.
    EXPECT_TRUE(HasLine(receiver, FillText(Text(L"IDS_MSG_FILETRANS_CANCEL_ORDER"), {L"Bob"})));
    // The sender's end is an empty line; no "sent" line.
    ASSERT_TRUE(loop.RunUntil([&] { return !sender->lines.empty() && sender->lines.back().empty(); }));
    EXPECT_FALSE(HasLine(sender, Text(L"IDS_MSG_FILESEND_END")));
}

// A cancel does not end the sending at once, as the sender may still be waiting for its last block
// to leave. Until then the window must stay closed to new offers, or two senders would work for it
// at the same time.
TEST_F(MessengerTransfer, AfterTheSendersCancelTheButtonWaitsForTheOldSenderAndAReOfferGetsItsBlocks) {
    ASSERT_TRUE(testsupport::WriteFileBytes(sourceFolder.File(L"big.bin"), std::string(50000, 'x')));
    ASSERT_TRUE(testsupport::WriteFileBytes(sourceFolder.File(L"small.bin"), std::string(2000, 'y')));
    const HWND sendButton = ::GetDlgItem(sender->m_hWnd, 1041);
    loop.blockLimit = 2;
    sender->OfferFile(sourceFolder.File(L"big.bin"));
    ASSERT_TRUE(loop.RunUntil([&] { return receiver->IsLinkShown(CMessangeDlg::kOfferLinks); }));
    receiver->OnLinkClicked(receiver->LinkRange(CMessangeDlg::kOfferLinks, 0));
    // Two blocks have arrived and the third is held, so the cancel meets a sender that is still
    // waiting.
    ASSERT_TRUE(loop.RunUntil([&] { return loop.HeldBlocks() == 1; }));
    sender->OnLinkClicked(sender->LinkRange(CMessangeDlg::kCancelLink, 0));
    // The old sender is not joined yet: no new offer can be made, by the button or a drop.
    EXPECT_FALSE(::IsWindowEnabled(sendButton));
    EXPECT_FALSE(sender->fileSendEnabled);
    loop.ReleaseHeld();
    // The empty line marks the old sender's end. Offering before it appears would meet the
    // disabled state checked above.
    ASSERT_TRUE(loop.RunUntil([&] { return !sender->lines.empty() && sender->lines.back().empty(); }));
    EXPECT_TRUE(::IsWindowEnabled(sendButton));

    // Offered again: the acceptance gets its blocks.
    toAnn.sent.clear();
    sender->OfferFile(sourceFolder.File(L"small.bin"));
    ASSERT_TRUE(loop.RunUntil([&] { return receiver->IsLinkShown(CMessangeDlg::kOfferLinks); }));
    receiver->OnLinkClicked(receiver->LinkRange(CMessangeDlg::kOfferLinks, 0));
    const std::wstring stored = saveFolder.File(L"small.bin");
    ASSERT_TRUE(
        loop.RunUntil([&] { return HasLine(receiver, FillText(Text(L"IDS_MSG_FILERECV_END"), {stored})); }));
    EXPECT_EQ(testsupport::ReadFileBytes(stored), std::string(2000, 'y'));
    // The record was cleared before the second offer, so these two are the new file's blocks: 2000
    // = 1366 + 634. The release has also lifted the limit, so nothing is held this time.
    EXPECT_EQ(Count(toAnn.sent, 640), 2);
}

// Goes through three states in turn, each built on the one before: an open offer from the peer, a
// file being received, and a peer that still waits for its answer.
TEST_F(MessengerTransfer, OffersMeetingARunningTransferAreRefusedAndClosingWhileWaitingRefusesWithoutAsking) {
    ASSERT_TRUE(testsupport::WriteFileBytes(sourceFolder.File(L"one.txt"), "1"));
    // Bob's offer arrives while the own file is being chosen: the choice then offers nothing.
    receiver->OfferFile(sourceFolder.File(L"one.txt"));
    ASSERT_TRUE(loop.RunUntil([&] { return sender->IsLinkShown(CMessangeDlg::kOfferLinks); }));
    toAnn.sent.clear();
    // No 620 goes out and the peer's request is still the last line, so the own choice has been
    // dropped without a notice.
    sender->OfferFile(sourceFolder.File(L"one.txt"));
    EXPECT_TRUE(toAnn.sent.empty());
    EXPECT_EQ(sender->lines.back(), Text(L"IDS_MSG_FILERECV_REQ"));
    toBob.sent.clear();
    sender->OnLinkClicked(sender->LinkRange(CMessangeDlg::kOfferLinks, 1)); // No
    // The refusal has to reach the receiver's window first, because that same window makes the
    // next offer.
    ASSERT_TRUE(loop.RunUntil([&] { return !receiver->waitingForAnswer; }));
    // A second offer while a file is being received is refused; the running one keeps its name.
    ASSERT_TRUE(testsupport::WriteFileBytes(sourceFolder.File(L"big.bin"), std::string(5000, 'b')));
    receiver->OfferFile(sourceFolder.File(L"big.bin"));
    ASSERT_TRUE(loop.RunUntil([&] { return sender->IsLinkShown(CMessangeDlg::kOfferLinks); }));
    // Must come before the Yes. The acceptance is then recorded but never arrives, so this window
    // stays in its receiving state while the other keeps waiting for an answer. Both checks below
    // need exactly that.
    loop.relay = false; // from here nothing reaches the other window
    sender->OnLinkClicked(sender->LinkRange(CMessangeDlg::kOfferLinks, 0));
    toAnn.sent.clear();
    // Handed straight to the session as a received 622, since the relay is off. It comes from Ann,
    // so it lands in the window that is already receiving.
    const wire::Bytes second = wire::body::FileOffer(kAnn, kOwn, u"other.txt", 10);
    session.OnPeerMessage(622, second.data(), static_cast<uint32_t>(second.size()), 0);
    EXPECT_EQ(sender->incomingName, L"big.bin");
    EXPECT_EQ(sender->incomingSize, 5000u);
    ASSERT_EQ(toAnn.sent.size(), 1u);
    EXPECT_EQ(toAnn.sent[0].code, 630);
    // The refusal goes to Ann, and it is the one command sent: the running transfer is not
    // touched.
    EXPECT_EQ(toAnn.sent[0].body, wire::body::FileAnswer(kOwn, kAnn, 0));
    // Closing the waiting receiver's window sends 630 refuse without a question.
    toBob.sent.clear();
    ASSERT_TRUE(receiver->waitingForAnswer);
    ::SendMessageW(receiver->m_hWnd, WM_CLOSE, 0, 0);
    // A question to the user would have left its text here.
    EXPECT_TRUE(session.modalTexts.empty());
    ASSERT_EQ(toBob.sent.size(), 1u);
    EXPECT_EQ(toBob.sent[0].code, 630);
    EXPECT_EQ(toBob.sent[0].body, wire::body::FileAnswer(kOwn, kBob, 0));
    // Closing the window clears its slot in the session, which is why TearDown() checks for null.
    EXPECT_EQ(session.messengers[1], nullptr);
}

// The command word is matched without regard to case but as the whole input: "/STATE" is answered
// in the window and sends nothing, while "/state " with its trailing blank goes out as a text.
TEST_F(MessengerTransfer, EnterSendsTheTypedTextUnlessItIsEmptyOrACommand) {
    struct Case {
        const char *name;
        const wchar_t *typed;
        const wchar_t *line; // the line the window shows, null: none
        bool sent;           // 610 went out
    } cases[] = {
        {"an empty input does nothing", L"", nullptr, false},
        {"the command word in capitals is answered here", L"/STATE", L"\n*State\n, 0, 1", false},
        {"the command word and a blank is a text", L"/state ", L"Me > /state ", true},
        {"a text goes out with the colour in front", L"hello", L"Me > hello", true},
    };
    // Two channels are below 16, so the prefix shows that each takes two digits with a leading
    // zero, in lower case: 1, 2 and 254 become "0102fe".
    session.chatColour = {0x01, 0x02, 0xfe};
    const HWND input = ::GetDlgItem(sender->m_hWnd, 1064);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        toAnn.sent.clear();
        const size_t lines = sender->lines.size();
        ::SetWindowTextW(input, c.typed);
        // The key goes directly into PreTranslateMessage(), so the test does not depend on the
        // keyboard focus. A true result means that the key is used up, also for an empty input.
        MSG enter{input, WM_KEYDOWN, VK_RETURN, 1, 0, {}};
        EXPECT_TRUE(sender->PreTranslateMessage(&enter));
        EXPECT_EQ(sender->lines.size(), lines + (c.line ? 1u : 0u));
        if (c.line) {
            EXPECT_EQ(sender->lines.back(), c.line);
        }
        ASSERT_EQ(toAnn.sent.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            const std::wstring typed = c.typed;
            // The colour is part of the sent text alone; the window's own line shows "Me > hello"
            // without it.
            EXPECT_EQ(toAnn.sent[0].body,
                      wire::body::MessengerText(kOwn, kAnn,
                                                u"0102fe" + std::u16string(typed.begin(), typed.end())));
        }
        EXPECT_EQ(neighbourtest::WindowText(input), L"");
    }
}

// The window's own limits are made small here; the thousand and two hundred are the line rules'.
TEST_F(MessengerTransfer, ALineOverTheLimitCutsTheFirstLinesAndTheLinksMoveWithTheirWords) {
    // The real limits are checked before they are replaced by small ones.
    EXPECT_EQ(sender->maxLines, 1000u);
    EXPECT_EQ(sender->trimLines, 200u);
    sender->maxLines = 30;
    sender->trimLines = 6;
    for (int i = 0; i < 10; ++i)
        sender->AddMessageLine(CMessangeDlg::kNotice, L"", L"old line %s", FALSE, {std::to_wstring(i)});
    sender->ShowIncomingEvent(CMessangeDlg::kInvitation, Text(L"IDS_MSG_INVITE_REQ"), L"Weekly", 4);
    const messenger::Range before = sender->LinkRange(CMessangeDlg::kInviteLinks, 0);
    for (int i = 0; i < 19; ++i)
        sender->AddMessageLine(CMessangeDlg::kNotice, L"", L"new line %s", FALSE, {std::to_wstring(i)});
    EXPECT_EQ(sender->LinkRange(CMessangeDlg::kInviteLinks, 0), before); // 30 lines: nothing cut yet
    sender->AddMessageLine(CMessangeDlg::kNotice, L"", L"the last", FALSE);
    const messenger::Range after = sender->LinkRange(CMessangeDlg::kInviteLinks, 0);
    ASSERT_TRUE(sender->IsLinkShown(CMessangeDlg::kInviteLinks));
    // Each of the six lines cut has ten characters and a paragraph mark, which the rich edit
    // control counts as one, so 66 characters go from in front of the word.
    ASSERT_LT(after.min, before.min);
    // The stored range still holds the word, and it is still a link.
    const HWND history = ::GetDlgItem(sender->m_hWnd, 1017);
    // EM_GETTEXTRANGE adds a terminating null and takes no buffer size, so the word may have at
    // most seven characters here.
    wchar_t word[8] = {};
    TEXTRANGEW range{{after.min, after.max}, word};
    ::SendMessageW(history, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(std::wstring(word), Text(L"IDS_MSG_YES"));
    // The format can be asked for the current selection, so the word is selected first.
    CHARRANGE select{after.min, after.max};
    ::SendMessageW(history, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&select));
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    ::SendMessageW(history, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    EXPECT_TRUE(format.dwEffects & CFE_LINK);
    // The first 6 lines went: the history starts at old line 6.
    std::wstring start(16, L'\0');
    TEXTRANGEW first{{0, 13}, start.data()};
    ::SendMessageW(history, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&first));
    EXPECT_EQ(std::wstring(start.c_str()), L"old line 6\rol");
    // A click on the moved word is still the invitation's Yes.
    session.inRoom = 1;
    sender->OnLinkClicked(after);
    EXPECT_EQ(sender->lines.back(), Text(L"IDS_MSG_MAM_INVITE_ALREADYCONF"));
}

TEST_F(MessengerTransfer, ClosingMaximisedStoresTheRestoreRectangle) {
    // Closing the window writes this value under the current user's key, so the guard stands in
    // front of everything that can lead to a write.
    testsupport::RegistryValueGuard guard{HKEY_CURRENT_USER, session.AppRegistryKey(), L"MessageWindow_Pos"};
    ::SetWindowPos(sender->m_hWnd, nullptr, 40, 30, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(sender->m_hWnd, WM_COMMAND, MAKEWPARAM(1061, BN_CLICKED), 0);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(sender->m_hWnd, 1061)));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(sender->m_hWnd, 1063)));
    // The window need not be maximised when the button's command returns. Closing it too early
    // would test a window of normal size.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return ::IsZoomed(sender->m_hWnd) != FALSE; }, 3000));
    ::SendMessageW(sender->m_hWnd, WM_CLOSE, 0, 0);
    // The stored numbers are the place and size set before maximising, as x, y, width and height,
    // and not those of the maximised window.
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, session.AppRegistryKey().c_str(), L"MessageWindow_Pos", L""),
              L"40,30,400,300");
    EXPECT_EQ(session.messengers[0], nullptr);
}

// Records the rooms asked for instead of joining them, so a test can check both that a join was
// requested and which room it named.
class RecordingSession : public NeighbourSession {
public:
    void RequestJoinConference(WORD room) override { joins.push_back(room); }
    std::vector<WORD> joins;
};

// Each row gives the state in which Yes is clicked and what must follow. A room index left in the
// window while the session is in no room makes the first click warn; the links stay, and the
// second click accepts.
TEST(MessengerInvitations, YesAndNoAnswerByTheRoomStateAndTheList) {
    struct Case {
        const char *name;
        bool inRoom;
        uint16_t windowRoom;
        bool listed;
        int yesClicks;
        std::vector<uint16_t> sent; // codes
        std::vector<WORD> joins;
        const wchar_t *lastLine; // key of the last line, null: empty line
    } cases[] = {
        {"in a room: never answered", true, 5, true, 2, {}, {}, L"IDS_MSG_MAM_INVITE_ALREADYCONF"},
        {"in no room: accepted and joined", false, 0xFFFF, true, 1, {660}, {4}, nullptr},
        {"the room is no longer listed", false, 0xFFFF, false, 1, {}, {}, L"IDS_MSG_INVITE_ACCEPTFAILED"},
        {"a stale room index: the first click only warns",
         false,
         3,
         true,
         1,
         {},
         {},
         L"IDS_MSG_INVITE_INCONF"},
        {"a stale room index: the second click waits, then accepts", false, 3, true, 2, {660}, {4}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSession session;
        session.localUser = {};
        session.localUser.userIndex = kOwn;
        session.AddLobbyUserRecord(kAnn, L"ann", L"Ann");
        // The list holds the invitation's room 4 or nothing at all. Without the entry a Yes ends
        // in a notice: no 660 and no join.
        if (c.listed) {
            S_CONFINFOEX conf;
            conf.SetU16(S_CONFINFOEX::kRoomIndex, 4);
            session.confList.push_back(conf);
        }
        session.DeliverToMessenger(3, kAnn, L"", FALSE);
        CMessangeDlg *w = session.messengers[0];
        ASSERT_NE(w, nullptr);
        Loopback loop{session};
        // No peer exists here; the commands are just recorded.
        loop.relay = false;
        Loopback::End end{loop, kAnn};
        w->wire = &end;
        w->ShowIncomingEvent(CMessangeDlg::kInvitation, session.LoadText(L"IDS_MSG_INVITE_REQ"),
                             L"Weekly Yes No", 4);
        ASSERT_TRUE(w->IsLinkShown(CMessangeDlg::kInviteLinks));
        // The title's own words never take the links.
        EXPECT_LT(w->LinkRange(CMessangeDlg::kInviteLinks, 1).max,
                  static_cast<long>(w->lines.back().size() + 1));
        session.inRoom = c.inRoom;
        w->SetRoomIndex(FALSE, c.windowRoom);
        // Set again after SetRoomIndex(), so that the clicks meet the row's own value whatever
        // that call has done to it.
        session.inRoom = c.inRoom;
        for (int i = 0; i < c.yesClicks; ++i)
            w->OnLinkClicked(w->LinkRange(CMessangeDlg::kInviteLinks, 0));
        // After the second click the join does not come within the click, so messages are pumped
        // until it does. In the row with a single accepting click it has to be there already.
        if (c.yesClicks == 2 && !c.inRoom) {
            ASSERT_TRUE(testsupport::PumpUntil([&] { return !session.joins.empty(); }, 3000));
        }
        std::vector<uint16_t> codes;
        for (const Sent &s : end.sent)
            codes.push_back(s.code);
        EXPECT_EQ(codes, c.sent);
        EXPECT_EQ(session.joins, c.joins);
        EXPECT_EQ(w->lines.back(), c.lastLine ? session.LoadText(c.lastLine) : std::wstring());
        if (!c.sent.empty()) {
            // The first four bytes hold the value 0x00010000 in little-endian order, followed by
            // the own and the peer's index with two bytes each.
            EXPECT_EQ(end.sent[0].body, (wire::Bytes{0, 0, 1, 0, kOwn, 0, kAnn, 0})); // accept bit 16
        }
        // The window points to the loopback's end, which is a local of this pass, so it is closed
        // before the pass ends.
        w->CloseOnShutdown();
    }
}

// Bob is in the room's user list and Ann is not, so the same button sends a 650 for her and just
// shows a notice in his window.
TEST(MessengerInvitations, InvitingSendsOnlyForSomeoneOutsideAndNoRefuses) {
    RecordingSession session;
    session.localUser.userIndex = kOwn;
    session.AddLobbyUserRecord(kAnn, L"ann", L"Ann");
    session.AddLobbyUserRecord(kBob, L"bob", L"Bob");
    CRoomUserInfo store;
    S_ROOMUSERINFO inside;
    inside.channel = 3;
    inside.userIndex = kBob;
    inside.id = L"bob";
    store.Add(inside);
    session.roomUsers = &store;
    session.inRoom = 1;
    // Two different bytes make the order visible: 0x0105 must appear as 05 01 in the body.
    session.roomIndex = 0x0105;
    session.DeliverToMessenger(3, kAnn, L"", FALSE);
    session.DeliverToMessenger(3, kBob, L"", FALSE);
    Loopback loop{session};
    loop.relay = false;
    Loopback::End toAnn{loop, kAnn}, toBob{loop, kBob};
    session.messengers[0]->wire = &toAnn;
    session.messengers[1]->wire = &toBob;
    ::SendMessageW(session.messengers[0]->m_hWnd, WM_COMMAND, MAKEWPARAM(1040, BN_CLICKED), 0);
    ::SendMessageW(session.messengers[1]->m_hWnd, WM_COMMAND, MAKEWPARAM(1040, BN_CLICKED), 0);
    ASSERT_EQ(toAnn.sent.size(), 1u);
    EXPECT_EQ(toAnn.sent[0].code, 650);
    EXPECT_EQ(toAnn.sent[0].body, (wire::Bytes{0x05, 0x01, 0, 0, kOwn, 0, kAnn, 0}));
    EXPECT_EQ(session.messengers[0]->lines.back(), session.LoadText(L"IDS_MSG_INVITE_SEND"));
    EXPECT_TRUE(toBob.sent.empty());
    EXPECT_EQ(session.messengers[1]->lines.back(), session.LoadText(L"IDS_MSG_INVITE_NON_YOUR"));

    // No refuses once; the links are gone, so a later Yes does nothing.
    CMessangeDlg *ann = session.messengers[0];
    ann->ShowIncomingEvent(CMessangeDlg::kInvitation, session.LoadText(L"IDS_MSG_INVITE_REQ"), L"Weekly", 4);
    // The range is kept before No is clicked, since the links are gone afterwards and could not be
    // asked for it.
    const messenger::Range yes = ann->LinkRange(CMessangeDlg::kInviteLinks, 0);
    ann->OnLinkClicked(ann->LinkRange(CMessangeDlg::kInviteLinks, 1));
    // Outside a room a live Yes could send a 660 and join, so the silence that follows shows that
    // the old range no longer counts as a link.
    session.inRoom = 0;
    ann->OnLinkClicked(yes);
    // The two are the 650 from before and one refusal, whose accept bit is clear.
    ASSERT_EQ(toAnn.sent.size(), 2u);
    EXPECT_EQ(toAnn.sent[1].code, 660);
    EXPECT_EQ(toAnn.sent[1].body, (wire::Bytes{0, 0, 0, 0, kOwn, 0, kAnn, 0}));
    EXPECT_TRUE(session.joins.empty());
    for (CMessangeDlg *w : session.messengers)
        if (w)
            w->CloseOnShutdown();
    // The store is declared behind the session and so is destroyed before it; the pointer is taken
    // back while both still exist.
    session.roomUsers = nullptr;
}

} // namespace
