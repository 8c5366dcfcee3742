/*
 * Wraps the board control: methods become numbered dispatch calls, and the control's numbered
 * events become typed calls on a CBLBoard2Events sink. Outgoing calls pack their arguments as
 * DispArg values and go through the Call helpers. Incoming events pass through OnEvent, which
 * checks them against kEvents before it reads an argument. The create methods store the sink
 * before they create the control, so events raised during creation can already reach it.
 */
#include "BLBoard2.h"

#include "shell/ClientLog.h"

using classlib::DispArg;

// {63707562-9E5A-488F-B180-C454D8926548}
const CLSID CBLBoard2::kClsid = {
    0x63707562, 0x9E5A, 0x488F, {0xB1, 0x80, 0xC4, 0x54, 0xD8, 0x92, 0x65, 0x48}};

namespace {
// The events with the arguments they carry (letters as in ControlEventArgs::Matches).
struct EventSignature {
    DISPID id;
    const wchar_t *name;
    // One letter for each argument, in order, as OnEvent reads them: s short, l long, b boolean, t
    // text, a address, o text buffer. ModeChanged has "ts", so its handler takes t(0) and s(1).
    const char *arguments;
};
// Each entry needs a case in OnEvent that reads the same types at the same positions. An event
// without an entry is logged and dropped; an entry without a case passes the check and is then
// silently ignored.
constexpr EventSignature kEvents[] = {
    {1, L"SendData", "la"},          {3, L"UploadComplete", ""},      {4, L"Error", "s"},
    {5, L"TransferStart", "b"},      {6, L"TransferEnd", ""},         {7, L"TransferSize", "l"},
    {8, L"TransferFile", "ll"},      {9, L"TransferProgress", "l"},   {10, L"AgendaItems", "sa"},
    {11, L"AgendaItemDeleted", "l"}, {12, L"PageChanged", "l"},       {13, L"ModeChanged", "ts"},
    {14, L"GetText", "to"},          {15, L"GetEbookPageText", "lo"}, {16, L"EbookListItem", "sst"},
    {17, L"EbookPosition", "tlll"},  {18, L"PrintScroll", "bl"},      {19, L"PrintState", "bllllbs"},
    {20, L"PrintViewOpen", "s"},     {21, L"Reserved21", "l"},        {22, L"ItemRenamed", "a"},
    {23, L"ZoomChanged", "bss"},     {24, L"ToolChanged", "s"},       {25, L"ShowControls", "bb"},
    {26, L"KeyDown", "l"},           {27, L"ToolButtonClick", "a"},
};
} // namespace

CBLBoard2::CBLBoard2() {
    SetErrorHandler([](const std::wstring &text) { AddLog(LOG_ERROR, L"[CBLBoard2] %s", text.c_str()); });
    // The handler keeps this pointer, so the object must not move while the control can raise
    // events.
    SetEventHandler([this](DISPID id, const classlib::ControlEventArgs &args) { OnEvent(id, args); });
}

BOOL CBLBoard2::Create(HWND parent, const RECT &rect, UINT id, CBLBoard2Events *sink) {
    // The sink serves later events too, so it must stay valid as long as the control can raise
    // one. Null is allowed; OnEvent then drops the events.
    events = sink;
    // Callers see only success or failure; the HRESULT itself is not passed on.
    return SUCCEEDED(CreateControl(kClsid, parent, rect, id)) ? TRUE : FALSE;
}

BOOL CBLBoard2::CreateInPlaceOf(HWND dialog, UINT id, CBLBoard2Events *sink) {
    events = sink;
    return SUCCEEDED(CreateControlInPlaceOf(kClsid, dialog, id)) ? TRUE : FALSE;
}

void CBLBoard2::OnEvent(DISPID id, const classlib::ControlEventArgs &a) {
    const EventSignature *signature = nullptr;
    // The ids in the table are unique, so searching on after a match cannot change the result.
    for (const EventSignature &e : kEvents)
        if (e.id == id)
            signature = &e;
    if (!signature) {
        AddLog(LOG_DEBUG, L"[CBLBoard2] event %ld not bound", id);
        return;
    }
    std::wstring why;
    // One wrong argument drops the whole event, so the sink does not receive it with defaults in
    // place of real values.
    if (!a.Matches(signature->arguments, why)) {
        AddLog(LOG_ERROR, L"[CBLBoard2] event %ld (%s) dropped: %s", id, signature->name, why.c_str());
        return;
    }
    // Tested after the table and argument checks, so unknown or mismatched events are logged even
    // without a sink.
    if (!events)
        return;
    // These readers take the argument's position, counted from 0. Matches has already compared the
    // types, so the zero, FALSE and empty fallbacks only cover a value that still cannot be read.
    auto s = [&a](UINT i) { return a.At(i).AsShort().value_or(0); };
    auto l = [&a](UINT i) { return a.At(i).AsLong().value_or(0); };
    auto b = [&a](UINT i) { return a.At(i).AsBool().value_or(FALSE); };
    auto t = [&a](UINT i) { return a.At(i).AsString().value_or(std::wstring()); };
    // Turns an address argument back into a pointer without copying or checking what it points to.
    auto p = [&a](UINT i) { return reinterpret_cast<const void *>(a.At(i).AsAddress().value_or(0)); };
    switch (id) {
    case 1:
        events->OnBoardSendData(l(0), p(1));
        break;
    case 3:
        events->OnBoardUploadComplete();
        break;
    case 4:
        events->OnBoardError(s(0));
        break;
    case 5:
        events->OnBoardTransferStart(b(0));
        break;
    case 6:
        events->OnBoardTransferEnd();
        break;
    case 7:
        events->OnBoardTransferSize(l(0));
        break;
    case 8:
        events->OnBoardTransferFile(l(0), l(1));
        break;
    case 9:
        events->OnBoardTransferProgress(l(0));
        break;
    case 10:
        events->OnBoardAgendaItems(s(0), p(1));
        break;
    case 11:
        events->OnBoardAgendaItemDeleted(l(0));
        break;
    case 12:
        events->OnBoardPageChanged(l(0));
        break;
    case 13:
        events->OnBoardModeChanged(t(0), s(1));
        break;
    case 14:
        // Argument 1 is the o of the signature: the sink gets a buffer object over the event's
        // argument, not a text value.
        events->OnBoardGetText(t(0), classlib::EventTextBuffer(a, 1));
        break;
    case 15:
        events->OnBoardGetEbookPageText(l(0), classlib::EventTextBuffer(a, 1));
        break;
    case 16:
        events->OnBoardEbookListItem(s(0), s(1), t(2));
        break;
    case 17:
        events->OnBoardEbookPosition(t(0), l(1), l(2), l(3));
        break;
    case 18:
        events->OnBoardPrintScroll(b(0), l(1));
        break;
    case 19:
        // The longest signature, "bllllbs": b at 0, l at 1 to 4, b at 5 and s at 6.
        events->OnBoardPrintState(b(0), l(1), l(2), l(3), l(4), b(5), s(6));
        break;
    case 20:
        events->OnBoardPrintViewOpen(s(0));
        break;
    case 21:
        events->OnBoardReserved21(l(0));
        break;
    case 22:
        events->OnBoardItemRenamed(p(0));
        break;
    case 23:
        events->OnBoardZoomChanged(b(0), s(1), s(2));
        break;
    case 24:
        events->OnBoardToolChanged(s(0));
        break;
    case 25:
        events->OnBoardShowControls(b(0), b(1));
        break;
    case 26:
        events->OnBoardKeyDown(l(0));
        break;
    case 27:
        // Here the address argument is a window handle, so the const added by p is cast away
        // first.
        events->OnBoardToolButtonClick(reinterpret_cast<HWND>(const_cast<void *>(p(0))));
        break;
    default:
        break;
    }
}

// The number is the control's dispatch id. The compiler cannot check it or the argument types
// against the control, so both must be kept in step by hand. Event ids are numbered separately: 1
// is this method here and SendData in kEvents.
short CBLBoard2::OpenSource(const std::wstring &source, short kind, short flag) {
    return CallShort(1, {DispArg::String(source), DispArg::Short(kind), DispArg::Short(flag)});
}
void CBLBoard2::SetReadOnly(BOOL readOnly) {
    CallVoid(2, {DispArg::Bool(readOnly)});
}
// This method and OnBrowserNavigateComplete pass their text with StringRef; the other methods use
// String. The two are different argument kinds, so do not swap them.
void CBLBoard2::OnBrowserDocumentComplete(IDispatch *browser, const std::wstring &address) {
    CallVoid(3, {DispArg::Dispatch(browser), DispArg::StringRef(address)});
}
// Ids 4 and 12 are not called here, so an id cannot be worked out by counting methods.
BOOL CBLBoard2::SetPresentationMode(BOOL on) {
    return CallBool(5, {DispArg::Bool(on)});
}
void CBLBoard2::OnBrowserNavigateComplete(IDispatch *browser, const std::wstring &address) {
    CallVoid(6, {DispArg::Dispatch(browser), DispArg::StringRef(address)});
}
// The data travels as a bare address, which means something only within this process, and it must
// stay valid for the whole call. The length comes first here, while MoveAgendaItems passes its
// size last.
void CBLBoard2::ReceiveData(long length, const void *data) {
    CallVoid(7, {DispArg::Long(length), DispArg::Address(data)});
}
short CBLBoard2::SetOptions(long options) {
    return CallShort(8, {DispArg::Long(options)});
}
// Id 9 is a property, read here and written by SetMode, so both go through the property helpers
// instead of the Call ones.
short CBLBoard2::GetMode() {
    return GetShortProperty(9);
}
void CBLBoard2::SetMode(short mode) {
    SetProperty(9, DispArg::Short(mode));
}
void CBLBoard2::SetConfCode(const std::wstring &code) {
    CallVoid(10, {DispArg::String(code)});
}
// Both owner and the window handle travel as addresses. If the control keeps them, they must stay
// valid beyond this call.
void CBLBoard2::Initialize(const void *owner, HWND window, long lobby, const std::wstring &appName) {
    CallVoid(11, {DispArg::Address(owner), DispArg::Address(window), DispArg::Long(lobby),
                  DispArg::String(appName)});
}
BOOL CBLBoard2::SetUnicodeRecord(BOOL unicode) {
    return CallBool(13, {DispArg::Bool(unicode)});
}
BOOL CBLBoard2::HasContent() {
    return CallBool(14);
}
// No size goes with the address, so the caller must supply a buffer as large as the control will
// write.
BOOL CBLBoard2::GetSnapshot(void *buffer) {
    return CallBool(15, {DispArg::Address(buffer)});
}
short CBLBoard2::GetSnapshotState() {
    return CallShort(16);
}
void CBLBoard2::Reset() {
    CallVoid(17);
}
// Only the packet's address is passed, so its length has to be known to the control from
// elsewhere.
void CBLBoard2::OnDataSent(const void *packet) {
    CallVoid(18, {DispArg::Address(packet)});
}
void CBLBoard2::SetPptSlideShow(BOOL on) {
    CallVoid(19, {DispArg::Bool(on)});
}
BOOL CBLBoard2::Save() {
    return CallBool(20);
}
BOOL CBLBoard2::Print() {
    return CallBool(21);
}
void CBLBoard2::SetTool(short tool) {
    CallVoid(22, {DispArg::Short(tool)});
}
void CBLBoard2::EraseAll() {
    CallVoid(23);
}
BOOL CBLBoard2::SetZoom(short value) {
    return CallBool(24, {DispArg::Short(value)});
}
void CBLBoard2::ShowFontDialog() {
    CallVoid(25);
}
void CBLBoard2::SetPenColor(long color) {
    CallVoid(26, {DispArg::Long(color)});
}
void CBLBoard2::SetPenWidth(short pixels) {
    CallVoid(27, {DispArg::Short(pixels)});
}
void CBLBoard2::SetHighlighter(BOOL on) {
    CallVoid(28, {DispArg::Bool(on)});
}
void CBLBoard2::CancelTransfer() {
    CallVoid(29);
}
// The host window handle is passed as an address, while the position and size are longs.
BOOL CBLBoard2::CreateSubView(short kind, long x, long y, long cx, long cy, HWND host) {
    return CallBool(30, {DispArg::Short(kind), DispArg::Long(x), DispArg::Long(y), DispArg::Long(cx),
                         DispArg::Long(cy), DispArg::Address(host)});
}
BOOL CBLBoard2::ResizeSubView(short kind, long cx, long cy) {
    return CallBool(31, {DispArg::Short(kind), DispArg::Long(cx), DispArg::Long(cy)});
}
BOOL CBLBoard2::ShowSubViewPage(short page) {
    return CallBool(32, {DispArg::Short(page)});
}
BOOL CBLBoard2::GoToPage(long page) {
    return CallBool(33, {DispArg::Long(page)});
}
void CBLBoard2::DeleteSelectedItems() {
    CallVoid(34);
}
void CBLBoard2::SetLaserPointer(BOOL on) {
    CallVoid(35, {DispArg::Bool(on)});
}
// The call itself returns nothing; result goes by reference so that the control can write to it.
// It must point to a valid long for the whole call.
void CBLBoard2::SetViewRect(long *result, long x, long y, long cx, long cy, long flags, short floating) {
    CallVoid(36, {DispArg::LongRef(result), DispArg::Long(x), DispArg::Long(y), DispArg::Long(cx),
                  DispArg::Long(cy), DispArg::Long(flags), DispArg::Short(floating)});
}
void CBLBoard2::AddQueuedName(long last, const std::wstring &fileName) {
    CallVoid(37, {DispArg::Long(last), DispArg::String(fileName)});
}
void CBLBoard2::EbookReset() {
    CallVoid(38);
}
void CBLBoard2::EbookMovePage(short how, long index) {
    CallVoid(39, {DispArg::Short(how), DispArg::Long(index)});
}
void CBLBoard2::EbookSelect(short list, long index, const std::wstring &text) {
    CallVoid(40, {DispArg::Short(list), DispArg::Long(index), DispArg::String(text)});
}
std::wstring CBLBoard2::GetEbookTitle(const std::wstring &entry) {
    return CallString(41, {DispArg::String(entry)});
}
BOOL CBLBoard2::CopyLobbyAgenda(const std::wstring &confCode, const std::wstring &path) {
    return CallBool(42, {DispArg::String(confCode), DispArg::String(path)});
}
// The structure is passed by address and not copied here. Memory received with WM_COPYDATA is
// valid only while that message is being handled, so make the call from inside the handler.
BOOL CBLBoard2::OpenPrintJob(const COPYDATASTRUCT *copyData) {
    return CallBool(43, {DispArg::Address(copyData)});
}
BOOL CBLBoard2::OpenEbook(const std::wstring &title, long level, long step, long page) {
    return CallBool(44,
                    {DispArg::String(title), DispArg::Long(level), DispArg::Long(step), DispArg::Long(page)});
}
void CBLBoard2::EndPrintView(BOOL accept) {
    CallVoid(45, {DispArg::Bool(accept)});
}
void CBLBoard2::DeletePrinted(BOOL page) {
    CallVoid(46, {DispArg::Bool(page)});
}
void CBLBoard2::SetEditPreview(BOOL on) {
    CallVoid(47, {DispArg::Bool(on)});
}
void CBLBoard2::PrintGoPage(short a, short b) {
    CallVoid(48, {DispArg::Short(a), DispArg::Short(b)});
}
// The order is address, then size, the reverse of ReceiveData.
void CBLBoard2::MoveAgendaItems(const std::wstring &target, const void *record, long size) {
    CallVoid(49, {DispArg::String(target), DispArg::Address(record), DispArg::Long(size)});
}
// Unlike MoveAgendaItems, this passes the record without a size.
void CBLBoard2::RenameAgendaItem(const std::wstring &fileName, const void *record) {
    CallVoid(50, {DispArg::String(fileName), DispArg::Address(record)});
}
void CBLBoard2::SetActiveView(BOOL active) {
    CallVoid(51, {DispArg::Bool(active)});
}
void CBLBoard2::SetWindowActive(BOOL active) {
    CallVoid(52, {DispArg::Bool(active)});
}
// Only sends the call to the control; the stored sink is not cleared here, so it must still be
// valid if events follow.
void CBLBoard2::Shutdown() {
    CallVoid(53);
}
// The first argument is sent as unsigned, so values above 32767 keep their meaning; 40000 sent as
// a short would arrive as -25536.
void CBLBoard2::RotatePrinted(unsigned short what, short degrees) {
    CallVoid(54, {DispArg::UShort(what), DispArg::Short(degrees)});
}
void CBLBoard2::SetHwpAutomation(long mode) {
    CallVoid(55, {DispArg::Long(mode)});
}
