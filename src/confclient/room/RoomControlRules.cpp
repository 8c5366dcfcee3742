#include "RoomControlRules.h"

namespace {

constexpr int kViewBoard = 1;
constexpr int kViewMediaShare = 2;
constexpr int kBoardWebPage = 1;
constexpr int kBoardSlideShow = 6;
constexpr int kDocumentRoom = 8;

// Buttons and menu items the rules name.
enum : uint32_t {
    kItemBoardWeb = 1368,
    kItemWebDraw = 1369,
    kItemCapture = 32927,
    kItemPreviousPage = 1039,
    kItemNextPage = 1038,
    kItemSave = 32917,
    kItemPrint = 32963,
    kButtonBoardWeb = 1368,
    kButtonWebDraw = 1369,
    kAddressBox = 1413,
    kButtonTalk = 1029,
    kButtonOpen = 1365,
    kButtonRecord = 1149,
    kButtonLayout = 1364,
    kButtonShareFloating = 1321,
    kButtonCamera = 1025,
    kButtonPresenter = 1362,
};

template <typename T, typename Get> int LastOf(const std::vector<T> &list, uint32_t id, Get get) {
    int value = -1;
    for (const T &entry : list)
        if (entry.id == id && get(entry) >= 0)
            value = get(entry);
    return value;
}

} // namespace

int RoomControlStates::ItemEnabled(uint32_t id) const {
    return LastOf(items, id, [](const Item &i) { return i.enabled ? 1 : 0; });
}

int RoomControlStates::ButtonEnabled(uint32_t id) const {
    return LastOf(buttons, id, [](const Button &b) { return b.enable; });
}

int RoomControlStates::ButtonShown(uint32_t id) const {
    return LastOf(buttons, id, [](const Button &b) { return b.show; });
}

uint32_t WebDrawReferenceButton(uint32_t optionWord0, uint32_t optionWord20, uint32_t optionWord24) {
    if ((optionWord0 >> 12 & 1u) == 0)
        return kButtonLayout;
    if ((optionWord20 >> 6 & 3u) != 0)
        return kButtonPresenter;
    if ((optionWord24 >> 23 & 1u) != 0)
        return kButtonRecord;
    return kButtonOpen;
}

bool OpenButtonAllowed(const RoomControlInputs &in) {
    if (in.playerMode)
        return false;
    return in.viewMode == kViewMediaShare ? in.mediaShareRight : in.drawRight || in.controlRight;
}

RoomControlStates ComputeRoomControlStates(const RoomControlInputs &in) {
    RoomControlStates out;
    auto item = [&](uint32_t id, bool enabled) { out.items.push_back({id, enabled}); };
    auto button = [&](uint32_t id, int enable, int show) { out.buttons.push_back({id, enable, show}); };

    // 1. The board's web page may be used in the board view (or any view of a document or
    // seminar room) by a drawer who is no observer.
    const bool webAllowed = (in.viewMode == kViewBoard || in.documentOrSeminarRoom) && in.ownChannelKnown &&
                            in.drawRight && !in.playerMode && !in.observer;
    if (!webAllowed) {
        item(kItemBoardWeb, false);
        item(kItemWebDraw, false);
    }
    const bool menuFlag = webAllowed;

    // 2. Board-web button and the open button.
    const bool boardWebAllowed =
        !in.playerMode && in.storeExists && (in.drawRight || in.controlRight || in.presenter);
    if (in.storeExists)
        button(kButtonOpen, OpenButtonAllowed(in) ? 1 : 0, -1);
    button(kButtonBoardWeb, boardWebAllowed ? 1 : 0, -1);

    // 3. The Draw popup's first six entries, by position.
    out.drawPositions = in.boardMode == kBoardSlideShow ? 0 : (menuFlag ? 1 : 0);

    // 4. Window capture needs a board that is not busy with a transfer.
    item(kItemCapture, in.boardReady && menuFlag);

    // 5. Page steps through an agenda of more than one page.
    if (in.agendaExists && in.agendaPages > 1) {
        const int position = in.agendaSelected + 1;
        item(kItemPreviousPage, position > 1 && menuFlag);
        item(kItemNextPage, position < in.agendaPages && menuFlag);
        out.agendaFocus = position <= 1 || position >= in.agendaPages;
    } else {
        item(kItemPreviousPage, false);
        item(kItemNextPage, false);
    }

    // 6. The web items.
    item(kItemBoardWeb, webAllowed && !in.playerMode);
    item(kItemWebDraw, webAllowed && !in.playerMode && in.boardMode == kBoardWebPage && in.boardReady);

    // 7. Save and print.
    item(kItemSave, in.drawPermission || in.controlRight);
    item(kItemPrint, in.drawPermission || in.controlRight);

    // 8. The web buttons show only in the board view, web-draw and address box only on a web page.
    if (in.viewMode == kViewBoard) {
        const bool webButtons =
            in.boardMode == kBoardWebPage && (in.controlRight || in.presenter || in.drawRight);
        button(kButtonWebDraw, -1, webButtons ? 1 : 0);
        button(kAddressBox, -1, webButtons ? 1 : 0);
    } else {
        button(kButtonBoardWeb, -1, 0);
        button(kButtonWebDraw, -1, 0);
        button(kAddressBox, -1, 0);
    }

    // 9. The web-draw button never overlaps the right-hand group.
    if (!in.webDrawFits)
        button(kButtonWebDraw, -1, 0);
    else if (webAllowed && !in.playerMode && in.boardMode == kBoardWebPage && in.boardReady)
        button(kButtonWebDraw, -1, 1);

    // 10. The floating palette follows (the caller checks that it exists and is not hidden).
    out.repositionPalette = true;

    // 11. Camera and player mode.
    out.cameraEnabled =
        !in.playerMode && in.roomType != kDocumentRoom && in.ownChannelHasVideoPane && in.cameraPresent;
    if (in.playerMode) {
        for (uint32_t id : {kButtonTalk, kButtonOpen, kButtonRecord, kButtonLayout, kButtonBoardWeb,
                            kButtonWebDraw, kButtonShareFloating})
            button(id, 0, -1);
        out.disableShare = true;
    } else {
        if (!in.cameraPresent)
            out.cameraCalls.push_back({false, true});
        out.cameraCalls.push_back({in.cameraOn, false});
    }

    // 12. The camera button.
    button(kButtonCamera, out.cameraEnabled ? 1 : 0, -1);
    return out;
}
