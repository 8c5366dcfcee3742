// CBLBoard2: the wrapper window of the outside whiteboard control ("BLBoardU.ocx"), one in the
// hidden main dialog for the lobby and one in the room frame (control 1023 of each). Methods go
// to the control by dispatch id; the control's events reach the host through CBLBoard2Events.
// Owner: the hosting dialog; thread: the user-interface thread. When the control cannot be
// created the failure is logged once and every call answers its failure value (FALSE, 0, "").
#pragma once

#include "classlib/ControlHost.h"

#include <string>

// The board events as the hosts bind them; each host overrides the ones it handles. Records the
// board passes by address are valid only during the call.
class CBLBoard2Events {
public:
    virtual ~CBLBoard2Events() = default;
    virtual void OnBoardSendData(long /*length*/, const void * /*data*/) {}
    virtual void OnBoardUploadComplete() {}
    virtual void OnBoardError(short /*code*/) {}
    virtual void OnBoardTransferStart(BOOL /*download*/) {}
    virtual void OnBoardTransferEnd() {}
    virtual void OnBoardTransferSize(long /*total*/) {}
    virtual void OnBoardTransferFile(long /*index*/, long /*count*/) {}
    virtual void OnBoardTransferProgress(long /*done*/) {}
    // item: an AgendaItemRecord of 208 bytes
    virtual void OnBoardAgendaItems(short /*mode*/, const void * /*item*/) {}
    virtual void OnBoardAgendaItemDeleted(long /*index*/) {}
    virtual void OnBoardPageChanged(long /*page*/) {}
    virtual void OnBoardModeChanged(const std::wstring & /*text*/, short /*mode*/) {}
    // The control supplies the buffer; text.Fill copies at most its length.
    virtual void OnBoardGetText(const std::wstring & /*key*/, const classlib::EventTextBuffer & /*text*/) {}
    virtual void OnBoardGetEbookPageText(long /*index*/, const classlib::EventTextBuffer & /*text*/) {}
    virtual void OnBoardEbookListItem(short /*list*/, short /*add*/, const std::wstring & /*text*/) {}
    virtual void OnBoardEbookPosition(const std::wstring & /*title*/, long /*level*/, long /*step*/,
                                      long /*page*/) {}
    virtual void OnBoardPrintScroll(BOOL /*range*/, long /*value*/) {}
    virtual void OnBoardPrintViewOpen(short /*status*/) {}
    virtual void OnBoardPrintState(BOOL /*converting*/, long /*page*/, long /*pages*/, long /*document*/,
                                   long /*documents*/, BOOL /*flag*/, short /*rotationLock*/) {}
    virtual void OnBoardReserved21(long) {}
    // record: an AgendaRenamedEvent
    virtual void OnBoardItemRenamed(const void * /*record*/) {}
    virtual void OnBoardZoomChanged(BOOL /*flag*/, short /*zoom*/, short /*value*/) {}
    virtual void OnBoardToolChanged(short /*tool*/) {}
    virtual void OnBoardShowControls(BOOL, BOOL) {}
    virtual void OnBoardKeyDown(long /*key*/) {}
    virtual void OnBoardToolButtonClick(HWND /*button*/) {}
};

class CBLBoard2 : public classlib::CControlHost {
public:
    static const CLSID kClsid;

    CBLBoard2();

    // Creates the control as child id of parent at rect; events go to events (may be null).
    // FALSE, logged, when the control is missing or fails.
    BOOL Create(HWND parent, const RECT &rect, UINT id, CBLBoard2Events *events);
    // The same in place of the dialog's placeholder child with that id (see CControlHost).
    BOOL CreateInPlaceOf(HWND dialog, UINT id, CBLBoard2Events *events);
    void SetEvents(CBLBoard2Events *events) { this->events = events; }

    short OpenSource(const std::wstring &source, short kind, short flag);                         // 1
    void SetReadOnly(BOOL readOnly);                                                              // 2
    void OnBrowserDocumentComplete(IDispatch *browser, const std::wstring &address);              // 3
    BOOL SetPresentationMode(BOOL on);                                                            // 5
    void OnBrowserNavigateComplete(IDispatch *browser, const std::wstring &address);              // 6
    void ReceiveData(long length, const void *data);                                              // 7
    short SetOptions(long options);                                                               // 8
    short GetMode();                                                                              // 9
    void SetMode(short mode);                                                                     // 9
    void SetConfCode(const std::wstring &code);                                                   // 10
    void Initialize(const void *owner, HWND window, long lobby, const std::wstring &appName);     // 11
    BOOL SetUnicodeRecord(BOOL unicode);                                                          // 13
    BOOL HasContent();                                                                            // 14
    BOOL GetSnapshot(void *buffer);                                                               // 15
    short GetSnapshotState();                                                                     // 16
    void Reset();                                                                                 // 17
    void OnDataSent(const void *packet);                                                          // 18
    void SetPptSlideShow(BOOL on);                                                                // 19
    BOOL Save();                                                                                  // 20
    BOOL Print();                                                                                 // 21
    void SetTool(short tool);                                                                     // 22
    void EraseAll();                                                                              // 23
    BOOL SetZoom(short value);                                                                    // 24
    void ShowFontDialog();                                                                        // 25
    void SetPenColor(long color);                                                                 // 26
    void SetPenWidth(short pixels);                                                               // 27
    void SetHighlighter(BOOL on);                                                                 // 28
    void CancelTransfer();                                                                        // 29
    BOOL CreateSubView(short kind, long x, long y, long cx, long cy, HWND host);                  // 30
    BOOL ResizeSubView(short kind, long cx, long cy);                                             // 31
    BOOL ShowSubViewPage(short page);                                                             // 32
    BOOL GoToPage(long page);                                                                     // 33
    void DeleteSelectedItems();                                                                   // 34
    void SetLaserPointer(BOOL on);                                                                // 35
    void SetViewRect(long *result, long x, long y, long cx, long cy, long flags, short floating); // 36
    void AddQueuedName(long last, const std::wstring &fileName);                                  // 37
    void EbookReset();                                                                            // 38
    void EbookMovePage(short how, long index);                                                    // 39
    void EbookSelect(short list, long index, const std::wstring &text);                           // 40
    std::wstring GetEbookTitle(const std::wstring &entry);                                        // 41
    BOOL CopyLobbyAgenda(const std::wstring &confCode, const std::wstring &path);                 // 42
    BOOL OpenPrintJob(const COPYDATASTRUCT *copyData);                                            // 43
    BOOL OpenEbook(const std::wstring &title, long level, long step, long page);                  // 44
    void EndPrintView(BOOL accept);                                                               // 45
    void DeletePrinted(BOOL page);                                                                // 46
    void SetEditPreview(BOOL on);                                                                 // 47
    void PrintGoPage(short a, short b);                                                           // 48
    void MoveAgendaItems(const std::wstring &target, const void *record, long size);              // 49
    void RenameAgendaItem(const std::wstring &fileName, const void *record);                      // 50
    void SetActiveView(BOOL active);                                                              // 51
    void SetWindowActive(BOOL active);                                                            // 52
    void Shutdown();                                                                              // 53
    void RotatePrinted(unsigned short what, short degrees);                                       // 54
    void SetHwpAutomation(long mode);                                                             // 55

private:
    void OnEvent(DISPID id, const classlib::ControlEventArgs &args);

    CBLBoard2Events *events = nullptr;
};
