// Playing a recorded conference: the recorded opening answer sets the room up from its
// conference record, and the two placeholder pictures the player shows differently.
#include "IConfDlg.h"

#include "DestroyOwned.h"
#include "net/NetMessages.h"
#include "net/wire/ProtocolCodes.h"
#include "room/QuestionDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "room/RoomSecondVideoDlg.h"
#include "shell/ClientLog.h"

#include <cstring>

namespace {

// The bits of `from` at fromShift, width wide, placed into `into` at toShift.
uint32_t CopyBits(uint32_t into, unsigned toShift, uint32_t from, unsigned fromShift, unsigned width) {
    const uint32_t mask = ((1u << width) - 1u) << toShift;
    return (into & ~mask) | ((((from >> fromShift) & ((1u << width) - 1u)) << toShift) & mask);
}

} // namespace

void IConfDlg::ApplyRecordedOptions(const S_CONFINFOEX &conf) {
    using C = S_CONFINFOEX;
    const uint32_t w14 = conf.U32(C::kWord14), w18 = conf.U32(C::kWord18), w22 = conf.U32(C::kWord22);
    uint32_t o0 = confOption.U32(0), o4 = confOption.U32(4), o8 = confOption.U32(8);
    o0 = CopyBits(o0, 2, w14, 31, 1);
    o0 = CopyBits(o0, 3, w18, 0, 6);
    o0 = CopyBits(o0, 13, w22, 12, 3);
    o4 = CopyBits(o4, 0, w14, 15, 5);
    o4 = CopyBits(o4, 5, w14, 25, 2);
    o4 = CopyBits(o4, 7, w14, 28, 1);
    o8 = CopyBits(o8, 0, w14, 20, 5);
    o8 = CopyBits(o8, 5, w14, 27, 1);
    o8 = CopyBits(o8, 9, w22, 2, 1);
    confOption.SetU32(0, o0);
    confOption.SetU32(4, o4);
    confOption.SetU32(8, o8);
    rightFlag12 = (w22 >> 7) & 1u;
    openChat = (w22 >> 10) & 1u;
    questionAvailable = (w22 >> 8) & 1u;
    secondVideoAvailable = (w22 >> 11) & 1u;
    // The player reads the two room parts from the option record as well.
    confOption.SetU32(20, CopyBits(confOption.U32(20), 25, questionAvailable, 0, 1));
    confOption.SetU8(306, static_cast<uint8_t>(CopyBits(confOption.U8(306), 0, secondVideoAvailable, 0, 1)));
    roomMaxUsers = conf.U16(C::kMaxUsers);
}

void IConfDlg::SetUpRecordedRoom(const S_SERVERMSG *msg) {
    if (!msg || !msg->pData || msg->nLength < sizeof(S_CONFINFOEX)) {
        AddLog(LOG_ERROR,
               L"[ACK_CONF_OPEN] the recording's %u bytes are short of a conference record; dropped",
               msg ? msg->nLength : 0);
        return;
    }
    S_CONFINFOEX conf;
    std::memcpy(conf.bytes.data(), msg->pData, conf.bytes.size());
    const WORD type = static_cast<WORD>(conf.U32(S_CONFINFOEX::kWord14) & 0xFFu);
    if (type < 1 || type > 50) {
        AddLog(LOG_ERROR, L"[ACK_CONF_OPEN] the recording names room type %u, which does not exist; dropped",
               type);
        return;
    }
    confState = 0;
    currentConf = conf;
    ApplyRecordedOptions(conf);
    if (!questionAvailable)
        DestroyOwned(questionDlg);
    if (!secondVideoAvailable)
        DestroyOwned(secondVideo);
    // The frame must not keep the panes just destroyed.
    if (roomFrame)
        roomFrame->AttachPanes();
    if (roomCtrl)
        roomCtrl->LayoutControls(FALSE);
    if (!EnterRoomUI(type, FALSE)) {
        S_SERVERMSG refusal{1009, nullptr, 0};
        OnConfMessage(wire::NAK_CONF_OPEN, reinterpret_cast<LPARAM>(&refusal));
        return;
    }
    roomIndex = static_cast<int16_t>(conf.U16(S_CONFINFOEX::kRoomIndex));
    S_CONFINFO head;
    head.SetU16(4, conf.U16(S_CONFINFOEX::kRoomIndex));
    head.SetU32(14, (head.U32(14) & ~0xFFu) | type);
    head.SetU16(6, conf.U16(S_CONFINFOEX::kMaxUsers));
    OnConfTypeChange(&head, FALSE, static_cast<int>(msg->nExtra));
    viewMode = 0;
}

BOOL IConfDlg::LoadPlaceholder(size_t buffer, UINT resourceId, const wchar_t *fileName) {
    BYTE *&bits = imageBuffers[buffer];
    delete[] bits;
    bits = nullptr;
    imageBufferBytes[buffer] = 0;
    BITMAPINFOHEADER info{};
    // Drawn at the size it is handed on at, whatever size the skin picture has.
    if (LoadSkinImageBits(resourceId, fileName, &bits, &info, PlaceholderSize(buffer))) {
        imageBufferBytes[buffer] = static_cast<long>(info.biSizeImage);
        return TRUE;
    }
    AddLog(LOG_DEBUG, L"[EnterRoomUI] no placeholder picture %s", fileName);
    return FALSE;
}

void IConfDlg::ReloadPlayerPlaceholders() {
    // The stopped-camera picture of a recording is the black one.
    LoadPlaceholder(2, 11192, L"stopcam640Black.gif");
    LoadPlaceholder(1, 11183, L"video640_video.gif");
}
