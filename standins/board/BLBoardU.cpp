// Stand-in of the closed whiteboard control (test equipment, see README.md): keeps pages and
// documents in memory, answers every dispatch id the client calls with plausible results, fires
// the board events, and journals each call.
#include "ComRegistration.h"
#include "StandinControl.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {
HMODULE thisModule = nullptr;
constexpr wchar_t kProgId[] = L"BLBoard2.BLBoard2Ctrl.1";
constexpr wchar_t kClassId[] = L"{63707562-9E5A-488F-B180-C454D8926548}";
const CLSID kClsid = {0x63707562, 0x9E5A, 0x488F, {0xB1, 0x80, 0xC4, 0x54, 0xD8, 0x92, 0x65, 0x48}};
// The event interface of this stand-in; hosts find it through IProvideClassInfo2.
const IID kEventIid = {0x63707562, 0x9E5A, 0x488F, {0xB1, 0x80, 0xC4, 0x54, 0xD8, 0x92, 0x65, 0x49}};

constexpr size_t kAgendaItemBytes = 208;
constexpr size_t kRenameRecordBytes = 72;
constexpr size_t kCopyDataPrintJobBytes = 1012;

enum Event : DISPID {
    kSendData = 1,
    kUploadComplete = 3,
    kTransferStart = 5,
    kTransferEnd = 6,
    kTransferSize = 7,
    kTransferFile = 8,
    kTransferProgress = 9,
    kAgendaItems = 10,
    kAgendaItemDeleted = 11,
    kPageChanged = 12,
    kModeChanged = 13,
    kEbookListItem = 16,
    kEbookPosition = 17,
    kPrintScroll = 18,
    kPrintState = 19,
    kPrintViewOpen = 20,
    kItemRenamed = 22,
    kZoomChanged = 23,
    kToolChanged = 24,
};

struct Page {
    std::wstring fileName;
    std::wstring title;
    std::wstring document;
    uint8_t kind;
    uint8_t role;
};

void PutText(uint8_t *at, size_t bytes, const std::wstring &text) {
    const size_t units = bytes / 2 - 1;
    for (size_t i = 0; i < text.size() && i < units; ++i) {
        at[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        at[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
}

std::wstring GetText(const uint8_t *at, size_t bytes) {
    std::wstring text;
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        const wchar_t c = static_cast<wchar_t>(at[i] | (at[i + 1] << 8));
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

class BoardControl final : public standin::StandinControl {
public:
    BoardControl() : StandinControl(kClsid, kEventIid, L"BLBoard2") {}

protected:
    HRESULT Call(DISPID id, WORD flags, const standin::CallArgs &a, VARIANT *result) override;
    void Paint(HDC dc, const RECT &client) override;

private:
    void AddPage(const std::wstring &document, uint8_t kind, uint8_t role);
    void ReportPage(short mode, const Page &page);
    void RebuildAgenda();
    bool ShowPage(long page);
    // Events 5, 7, 8 for each file, 9 for each block (block 0: one event of all bytes), 3.
    void RunTransfer(long bytes, long files, long block = 0);
    bool OpenPeerDocument(const uint8_t *data, long length);
    // "VLTMOV": a peer reordered pages (the agenda is rebuilt); "VLTDEL" + 16-bit index: a peer
    // deleted that page (event 11 with its index).
    bool PeerAgendaChange(const uint8_t *data, long length);
    // The small fixed e-book: 38 empties the four lists and fills the titles; 40 on list l
    // empties the lists below it and fills list l + 1 (event 16 each).
    void FillEbookList(short list);
    // The print view of a job: pages per document, the page shown (1-based) in the whole job.
    void ReportPrintView(bool withCount);
    void EndPrintTransfer();
    void OnTimer(UINT_PTR id) override;

    std::vector<Page> pages;
    std::vector<std::wstring> queuedNames;
    long current = -1;
    short mode = 0;
    short zoom = 100;
    bool readOnly = false;
    bool lobby = false; // Initialize named this board the lobby's
    uint8_t agendaPacket[16] = {'A', 'G', 'E', 'N', 'D', 'A'};
    long receivedPackets = 0;
    long sentPackets = 0;
    uint8_t sendRecord[8] = {};
    long receivedBytes = 0;
    int nextDocument = 1;
    uint8_t renamedEvent[8 + 64 + kRenameRecordBytes] = {};
    std::vector<long> printDocuments; // pages of each document in the print view
    long printPage = 0;
};

// The transfer that follows an accepted print view ends (event 6) this long after the upload
// completed (event 3), as a real board's does once the server has it.
constexpr UINT_PTR kTransferEndTimer = 0x45;
constexpr UINT kTransferEndDelayMs = 3000;
constexpr long kPrintBlockBytes = 4096;

void BoardControl::ReportPrintView(bool withCount) {
    long pages = 0;
    for (long n : printDocuments)
        pages += n;
    printPage = pages == 0 ? 0 : (printPage < 1 ? 1 : (printPage > pages ? pages : printPage));
    long document = 0, first = 1;
    for (size_t i = 0; i < printDocuments.size(); ++i) {
        if (printPage >= first && printPage < first + printDocuments[i])
            document = static_cast<long>(i) + 1;
        first += printDocuments[i];
    }
    if (withCount) {
        standin::EventArgs count;
        count.Bool(true).Long(pages);
        Fire(kPrintScroll, count);
    }
    standin::EventArgs shown;
    shown.Bool(false).Long(printPage);
    Fire(kPrintScroll, shown);
    standin::EventArgs state;
    state.Bool(false)
        .Long(printPage)
        .Long(pages)
        .Long(document)
        .Long(static_cast<long>(printDocuments.size()))
        .Bool(false)
        .Short(0);
    Fire(kPrintState, state);
}

void BoardControl::EndPrintTransfer() {
    long pages = 0;
    for (long n : printDocuments)
        pages += n;
    const long files = static_cast<long>(printDocuments.size());
    printDocuments.clear();
    printPage = 0;
    RunTransfer(pages * kPrintBlockBytes + kPrintBlockBytes / 2, files, kPrintBlockBytes);
    if (Window() && ::SetTimer(Window(), kTransferEndTimer, kTransferEndDelayMs, nullptr))
        return;
    standin::EventArgs none;
    Fire(kTransferEnd, none);
}

void BoardControl::OnTimer(UINT_PTR id) {
    if (id != kTransferEndTimer)
        return;
    ::KillTimer(Window(), id);
    standin::EventArgs none;
    Fire(kTransferEnd, none);
}

void BoardControl::AddPage(const std::wstring &document, uint8_t kind, uint8_t role) {
    wchar_t name[32];
    std::swprintf(name, 32, L"p_%03u_%d", static_cast<unsigned>(pages.size() + 1), nextDocument);
    wchar_t title[32];
    std::swprintf(title, 32, L"Page %u", static_cast<unsigned>(pages.size() + 1));
    pages.push_back({name, title, document, kind, role});
    ReportPage(0, pages.back());
}

void BoardControl::ReportPage(short eventMode, const Page &page) {
    uint8_t record[kAgendaItemBytes] = {};
    record[8] = page.kind;
    record[9] = page.role;
    PutText(record + 16, 64, page.fileName);
    PutText(record + 80, 64, page.title);
    PutText(record + 144, 64, page.document);
    standin::EventArgs args;
    args.Short(eventMode).Address(record);
    Fire(kAgendaItems, args);
}

void BoardControl::RebuildAgenda() {
    uint8_t empty[kAgendaItemBytes] = {};
    standin::EventArgs start;
    start.Short(1).Address(empty);
    Fire(kAgendaItems, start);
    for (const Page &page : pages)
        ReportPage(0, page);
    standin::EventArgs end;
    end.Short(2).Address(empty);
    Fire(kAgendaItems, end);
}

bool BoardControl::ShowPage(long page) {
    if (page < 0 || page >= static_cast<long>(pages.size()))
        return false;
    current = page;
    Redraw();
    standin::EventArgs args;
    args.Long(page);
    Fire(kPageChanged, args);
    // As a real board does, the page change goes to the others as board data: a small record
    // of the packet's number and the page, numbered so that the order can be checked.
    ++sentPackets;
    const uint8_t record[8] = {'P', 'G',
                               static_cast<uint8_t>(sentPackets & 0xFF), static_cast<uint8_t>(sentPackets >> 8),
                               static_cast<uint8_t>(page & 0xFF), static_cast<uint8_t>((page >> 8) & 0xFF), 0, 0};
    std::memcpy(sendRecord, record, sizeof(record));
    standin::EventArgs data;
    data.Long(static_cast<long>(sizeof(sendRecord))).Address(sendRecord);
    Fire(kSendData, data);
    return true;
}

void BoardControl::RunTransfer(long bytes, long files, long block) {
    standin::EventArgs start;
    start.Bool(false);
    Fire(kTransferStart, start);
    standin::EventArgs size;
    size.Long(bytes);
    Fire(kTransferSize, size);
    for (long i = 1; i <= files; ++i) {
        standin::EventArgs file;
        file.Long(i).Long(files);
        Fire(kTransferFile, file);
    }
    const long step = block > 0 ? block : (bytes > 0 ? bytes : 1);
    for (long sent = 0; sent < bytes || (sent == 0 && bytes == 0); sent += step) {
        standin::EventArgs progress;
        progress.Long(bytes - sent < step ? bytes - sent : step);
        Fire(kTransferProgress, progress);
    }
    standin::EventArgs none;
    Fire(kUploadComplete, none);
}

namespace ebook {
const wchar_t *const kTitles[] = {L"Reader - First book", L"Grammar - Second book"};
const wchar_t *const kLevels[] = {L"Level 1", L"Level 2"};
const wchar_t *const kSteps[] = {L"Step 1", L"Step 2", L"Step 3"};
const wchar_t *const kPages[] = {L"page 1", L"page 2", L"page 3", L"page 4", L"page 5"};
} // namespace ebook

void BoardControl::FillEbookList(short list) {
    for (short l = static_cast<short>(list + 1); l <= 3; ++l) {
        standin::EventArgs clear;
        clear.Short(l).Short(0).String(L"");
        Fire(kEbookListItem, clear);
    }
    const wchar_t *const *entries = nullptr;
    size_t count = 0;
    switch (list + 1) {
    case 0: entries = ebook::kTitles; count = std::size(ebook::kTitles); break;
    case 1: entries = ebook::kLevels; count = std::size(ebook::kLevels); break;
    case 2: entries = ebook::kSteps; count = std::size(ebook::kSteps); break;
    case 3: entries = ebook::kPages; count = std::size(ebook::kPages); break;
    default: return;
    }
    for (size_t i = 0; i < count; ++i) {
        standin::EventArgs add;
        add.Short(static_cast<short>(list + 1)).Short(1).String(entries[i]);
        Fire(kEbookListItem, add);
    }
}

bool BoardControl::PeerAgendaChange(const uint8_t *data, long length) {
    static const uint8_t kMove[6] = {'V', 'L', 'T', 'M', 'O', 'V'};
    static const uint8_t kDelete[6] = {'V', 'L', 'T', 'D', 'E', 'L'};
    if (!data || length < 6)
        return false;
    if (std::memcmp(data, kMove, sizeof(kMove)) == 0) {
        RebuildAgenda();
        return true;
    }
    if (std::memcmp(data, kDelete, sizeof(kDelete)) != 0 || length < 8)
        return false;
    const long index = data[6] | (data[7] << 8);
    if (index < 1 || index >= static_cast<long>(pages.size())) {
        Note(L"peer deletion of page " + std::to_wstring(index) + L" refused");
        return false;
    }
    pages.erase(pages.begin() + index);
    if (current >= static_cast<long>(pages.size()))
        current = static_cast<long>(pages.size()) - 1;
    standin::EventArgs args;
    args.Long(index);
    Fire(kAgendaItemDeleted, args);
    Redraw();
    return true;
}

// Test equipment: board data that begins with "VLTDOC" stands for a document a peer opened,
// its 16-bit page count (1 to 99) following and then, optionally, its UTF-16 title. The pages
// join the agenda as one new document group, as a real board reports a peer's document.
bool BoardControl::OpenPeerDocument(const uint8_t *data, long length) {
    static const uint8_t kMagic[6] = {'V', 'L', 'T', 'D', 'O', 'C'};
    if (!data || length < 8 || std::memcmp(data, kMagic, sizeof(kMagic)) != 0)
        return false;
    const unsigned count = data[6] | (data[7] << 8);
    if (count < 1 || count > 99) {
        Note(L"peer document of " + std::to_wstring(count) + L" pages refused");
        return false;
    }
    std::wstring title = GetText(data + 8, static_cast<size_t>(length - 8));
    if (title.empty())
        title = L"Peer document " + std::to_wstring(nextDocument);
    for (unsigned i = 0; i < count; ++i)
        AddPage(title, 1, i == 0 ? 1 : 2);
    ++nextDocument;
    Redraw();
    return true;
}

HRESULT BoardControl::Call(DISPID id, WORD flags, const standin::CallArgs &a, VARIANT *result) {
    bool ok = true;
    switch (id) {
    case 1: { // OpenSource (source, kind, flag) -> short
        const std::wstring source = a.String(0, ok);
        const short kind = a.Short(1, ok);
        a.Short(2, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        short answer = 0;
        if (kind == 3) { // a document file: two pages of a new group
            WIN32_FILE_ATTRIBUTE_DATA data = {};
            if (::GetFileAttributesExW(source.c_str(), GetFileExInfoStandard, &data)) {
                RunTransfer(static_cast<long>(data.nFileSizeLow), 1);
                const size_t slash = source.find_last_of(L"\\/");
                const std::wstring title = slash == std::wstring::npos ? source : source.substr(slash + 1);
                AddPage(title, 1, 1);
                AddPage(title, 1, 2);
                ++nextDocument;
                ShowPage(static_cast<long>(pages.size()) - 2);
                answer = 1;
            }
        } else if (kind == 7 || kind == 2) { // the clipboard picture, or the shown web page
            AddPage(L"", 8, 0);
            ShowPage(static_cast<long>(pages.size()) - 1);
            answer = 1;
        } else if (kind == 1) { // a web page
            mode = 1;
            standin::EventArgs args;
            args.String(source).Short(mode);
            Fire(kModeChanged, args);
            answer = 1;
        } else if (kind == 5) { // save
            answer = pages.empty() ? 0 : 1;
        }
        SetShort(result, answer);
        return S_OK;
    }
    case 7: { // receive data (length, data)
        const long length = a.Long(0, ok);
        const auto *data = reinterpret_cast<const uint8_t *>(a.Address(1, ok));
        if (!ok || length < 0 || (length > 0 && !data))
            return DISP_E_TYPEMISMATCH;
        ++receivedPackets;
        receivedBytes += length;
        if (!OpenPeerDocument(data, length))
            PeerAgendaChange(data, length);
        return S_OK;
    }
    case 8: // SetOptions (long) -> short
        a.Long(0, ok);
        SetShort(result, 1);
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    case 9: // display mode: read, or set (5 = editing)
        if (flags & DISPATCH_PROPERTYPUT) {
            mode = a.Short(0, ok);
            if (!ok)
                return DISP_E_TYPEMISMATCH;
            standin::EventArgs args;
            args.String(L"").Short(mode);
            Fire(kModeChanged, args);
            return S_OK;
        }
        SetShort(result, mode);
        return S_OK;
    case 2: // SetReadOnly (BOOL)
        readOnly = a.Bool(0, ok);
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    case 5:  // SetPresentationMode (BOOL) -> BOOL
    case 13: // SetUnicodeRecord (BOOL) -> BOOL
        a.Bool(0, ok);
        SetBool(result, true);
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    case 14: // HasContent () -> BOOL
        SetBool(result, !pages.empty());
        return S_OK;
    case 15: { // GetSnapshot (buffer) -> BOOL: page count and current page, 16 bits each
        auto *buffer = reinterpret_cast<uint8_t *>(a.Address(0, ok));
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        if (!buffer || pages.empty()) {
            SetBool(result, false);
            return S_OK;
        }
        const uint16_t count = static_cast<uint16_t>(pages.size());
        const uint16_t shown = static_cast<uint16_t>(current < 0 ? 0 : current);
        const uint8_t state[4] = {static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>(count >> 8),
                                  static_cast<uint8_t>(shown & 0xFF), static_cast<uint8_t>(shown >> 8)};
        std::memcpy(buffer, state, sizeof(state));
        SetBool(result, true);
        return S_OK;
    }
    case 16: // GetSnapshotState () -> short size
        SetShort(result, pages.empty() ? 0 : 4);
        return S_OK;
    case 17: // Reset
    case 23: // EraseAll
        pages.clear();
        current = -1;
        Redraw();
        return S_OK;
    case 20: // Save () -> BOOL
    case 21: // Print () -> BOOL
        SetBool(result, !pages.empty());
        return S_OK;
    case 22: { // SetTool (short): the board confirms the tool
        const short tool = a.Short(0, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        standin::EventArgs args;
        args.Short(tool);
        Fire(kToolChanged, args);
        return S_OK;
    }
    case 24: { // SetZoom (short) -> BOOL
        const short value = a.Short(0, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        const bool valid = (value >= 25 && value <= 300) || value == 4096 || value == 8192;
        if (valid) {
            zoom = value;
            standin::EventArgs args;
            args.Bool(false).Short(value).Short(value >= 4096 ? 100 : value);
            Fire(kZoomChanged, args);
        }
        SetBool(result, valid);
        return S_OK;
    }
    case 30: { // CreateSubView (kind, x, y, cx, cy, host window) -> BOOL
        a.Short(0, ok);
        for (UINT i = 1; i <= 4; ++i)
            a.Long(i, ok);
        const HWND host = reinterpret_cast<HWND>(a.Address(5, ok));
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        SetBool(result, ::IsWindow(host) != FALSE);
        return S_OK;
    }
    case 31: // ResizeSubView (kind, cx, cy) -> BOOL
        a.Short(0, ok);
        SetBool(result, a.Long(1, ok) > 0 && a.Long(2, ok) > 0);
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    case 32: { // ShowSubViewPage (short) -> BOOL
        const short page = a.Short(0, ok);
        SetBool(result, page >= 0 && page < static_cast<short>(pages.size()));
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    }
    case 33: { // GoToPage (long) -> BOOL; event 12 follows
        const long page = a.Long(0, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        SetBool(result, ShowPage(page));
        return S_OK;
    }
    case 34: { // DeleteSelectedItems: the shown page goes; event 11 (0) follows
        if (current >= 0 && current < static_cast<long>(pages.size())) {
            pages.erase(pages.begin() + current);
            current = pages.empty() ? -1 : 0;
        }
        standin::EventArgs args;
        args.Long(0);
        Fire(kAgendaItemDeleted, args);
        return S_OK;
    }
    case 36: { // SetViewRect (long* result, x, y, cx, cy, flags, floating)
        long *answer = a.LongRef(0, ok);
        const long x = a.Long(1, ok), y = a.Long(2, ok), cx = a.Long(3, ok), cy = a.Long(4, ok);
        const long viewFlags = a.Long(5, ok);
        a.Short(6, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        if (Window() && cx > 0 && cy > 0 && !(viewFlags & 0x80))
            ::MoveWindow(Window(), 0, 0, cx, cy, TRUE);
        (void)x;
        (void)y;
        if (answer)
            *answer = 1;
        return S_OK;
    }
    case 37: { // AddQueuedName (last, file name): the names become pages when the last arrives
        const long last = a.Long(0, ok);
        const std::wstring name = a.String(1, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        queuedNames.push_back(name);
        if (last == 1) {
            for (const std::wstring &queued : queuedNames)
                AddPage(queued, 1, 0);
            queuedNames.clear();
        }
        return S_OK;
    }
    case 41: { // GetEbookTitle (entry) -> BSTR: the title is the entry up to " - "
        const std::wstring entry = a.String(0, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        SetString(result, entry.substr(0, entry.find(L" - ")));
        return S_OK;
    }
    case 42: { // CopyLobbyAgenda (conference code, path) -> BOOL
        a.String(0, ok);
        const std::wstring path = a.String(1, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        const bool found =
            !path.empty() && ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
        if (found) {
            // The document goes to the server as one lobby board packet, then the transfer runs
            // and ends.
            standin::EventArgs send;
            send.Long(static_cast<long>(sizeof(agendaPacket))).Address(agendaPacket);
            Fire(kSendData, send);
            RunTransfer(static_cast<long>(data.nFileSizeLow), 1);
            standin::EventArgs none;
            Fire(kTransferEnd, none);
        }
        SetBool(result, found);
        return S_OK;
    }
    case 43: { // OpenPrintJob (COPYDATASTRUCT address) -> BOOL
        const auto *copy = reinterpret_cast<const COPYDATASTRUCT *>(a.Address(0, ok));
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        const bool valid = copy && copy->lpData && copy->cbData == kCopyDataPrintJobBytes;
        // Which board took the job, for tests that watch the program from outside.
        Note(std::wstring(L"print job ") + std::to_wstring(copy ? copy->cbData : 0) + L" bytes, " +
             (lobby ? L"lobby board" : L"room board"));
        if (valid) {
            // The job's page count, little-endian at offset 4 of the record; one page at least
            // and no more than a 16-bit page number reaches.
            const auto *record = static_cast<const uint8_t *>(copy->lpData);
            const uint32_t count =
                record[4] | (record[5] << 8) | (record[6] << 16) | (static_cast<uint32_t>(record[7]) << 24);
            printDocuments.assign(1, count < 1 ? 1 : (count > 32767 ? 32767 : static_cast<long>(count)));
            printPage = 1;
            standin::EventArgs open;
            open.Short(0);
            Fire(kPrintViewOpen, open);
            ReportPrintView(true);
        }
        SetBool(result, valid);
        return S_OK;
    }
    case 45: { // EndPrintView (BOOL accept): an accepted view is uploaded
        const bool accept = a.Bool(0, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        if (accept && !printDocuments.empty())
            EndPrintTransfer();
        printDocuments.clear();
        printPage = 0;
        return S_OK;
    }
    case 46: { // DeletePrinted (BOOL page, else the document)
        const bool page = a.Bool(0, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        long first = 1;
        for (size_t i = 0; i < printDocuments.size(); ++i) {
            if (printPage >= first && printPage < first + printDocuments[i]) {
                if (page && printDocuments[i] > 1)
                    --printDocuments[i];
                else if (printDocuments.size() > 1)
                    printDocuments.erase(printDocuments.begin() + static_cast<long>(i));
                break;
            }
            first += printDocuments[i];
        }
        ReportPrintView(true);
        return S_OK;
    }
    case 48: { // PrintGoPage (1 back, 2 on, 0 to page b)
        const short how = a.Short(0, ok);
        const short page = a.Short(1, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        if (how == 1)
            --printPage;
        else if (how == 2)
            ++printPage;
        else if (how == 0)
            printPage = page;
        ReportPrintView(false);
        return S_OK;
    }
    case 54: // RotatePrinted (what, degrees): the page is drawn anew
        a.Short(0, ok);
        a.Short(1, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        ReportPrintView(false);
        return S_OK;
    case 44: { // OpenEbook (title, level, step, page) -> BOOL
        const std::wstring title = a.String(0, ok);
        const long level = a.Long(1, ok), step = a.Long(2, ok), page = a.Long(3, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        standin::EventArgs args;
        args.String(title).Long(level).Long(step).Long(page);
        Fire(kEbookPosition, args);
        SetBool(result, !title.empty());
        return S_OK;
    }
    case 49: { // MoveAgendaItems (target, record, size): 8 + 12 x count bytes
        a.String(0, ok);
        const auto *record = reinterpret_cast<const uint8_t *>(a.Address(1, ok));
        const long size = a.Long(2, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        if (!record || size < 8)
            return E_INVALIDARG;
        const long count = record[4] | (record[5] << 8);
        if (size != 8 + 12 * count)
            return E_INVALIDARG;
        RebuildAgenda();
        return S_OK;
    }
    case 50: { // RenameAgendaItem (file name, record of 72 bytes)
        const std::wstring fileName = a.String(0, ok);
        const auto *record = reinterpret_cast<const uint8_t *>(a.Address(1, ok));
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        if (!record)
            return E_INVALIDARG;
        for (Page &page : pages) {
            if (page.fileName != fileName)
                continue;
            page.title = GetText(record, 64);
            std::memset(renamedEvent, 0, sizeof(renamedEvent));
            PutText(renamedEvent + 8, 64, fileName);
            std::memcpy(renamedEvent + 72, record, kRenameRecordBytes);
            standin::EventArgs args;
            args.Address(renamedEvent);
            Fire(kItemRenamed, args);
            break;
        }
        return S_OK;
    }
    case 11: // Initialize (owner, window, lobby, application name)
        lobby = a.Long(2, ok) != 0;
        return S_OK;
    // Calls the board only takes note of (the journal keeps them).
    case 3:  // OnBrowserDocumentComplete (dispatch, address)
    case 6:  // OnBrowserNavigateComplete (dispatch, address)
    case 10: // SetConfCode (BSTR)
    case 18: // OnDataSent (packet)
    case 19: // SetPptSlideShow (BOOL)
    case 25: // ShowFontDialog
    case 26: // SetPenColor (long)
    case 27: // SetPenWidth (short)
    case 28: // SetHighlighter (BOOL)
    case 29: // CancelTransfer
    case 35: // SetLaserPointer (BOOL)
    case 38: // EbookReset: the lists start again from the titles
        FillEbookList(-1);
        return S_OK;
    case 40: { // EbookSelect (list, index, text): the list below the chosen one fills
        const short list = a.Short(0, ok);
        a.Long(1, ok);
        a.String(2, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        if (list >= 0 && list < 3)
            FillEbookList(list);
        return S_OK;
    }
    case 39: // EbookMovePage (how, index)
    case 47: // SetEditPreview (BOOL)
    case 51: // SetActiveView (BOOL)
    case 52: // SetWindowActive (BOOL)
    case 53: // Shutdown
    case 55: // SetHwpAutomation (0-3)
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

void BoardControl::Paint(HDC dc, const RECT &client) {
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    wchar_t text[64];
    if (current >= 0)
        std::swprintf(text, 64, L"page %ld of %u", current + 1, static_cast<unsigned>(pages.size()));
    else
        std::swprintf(text, 64, L"empty board");
    RECT r = client;
    ::DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

standin::StandinControl *CreateBoard() {
    return new BoardControl();
}
} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        thisModule = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
    return RegisterComServer(thisModule, kProgId, kClassId, L"Velmora stand-in whiteboard control");
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return UnregisterComServer(kProgId, kClassId);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    DllGetClassObject(REFCLSID clsid, REFIID iid, void **object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != kClsid)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto *factory = new standin::ClassFactory(&CreateBoard);
    const HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return standin::CanUnload() ? S_OK : S_FALSE;
}

// Test equipment: the number of live control objects of this module.
extern "C" __declspec(dllexport) LONG STDAPICALLTYPE StandinLiveObjects() {
    return standin::LiveObjects();
}
