// The own video window (template 134, child of the video view): it hosts the video send control,
// opens the camera, applies the send size, frame rate and bit rate, and chooses what is sent
// (camera or picture). The session creates it when the own camera opens and closes it when the
// room is left. User-interface thread; every method is safe while the window or its control
// does not exist. The encoders and the camera-control libraries are not part of this program
// here: their calls log that they are missing and report failure.
#pragma once

#include "BLVideo_Send.h"
#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>

class CSVideoDlg : public classlib::CDialog, private CBLVideo_SendEvents {
public:
    static constexpr UINT kTemplate = 134;
    static constexpr int kNoDevice = 65535;
    static constexpr UINT kComputed = 0xFFFF; // pane value of ApplySendProfile: computed
    // The sizes StartCamera tries at most before its 320 x 240 fallback.
    static constexpr int kCaptureSizeTries = 5;
    CSVideoDlg(int kind, int);
    ~CSVideoDlg() override;

    // Creates the window from its template as a child of the parent window.
    BOOL CreateInParent(classlib::CWnd *parent);
    // Sets the send size, frame rate and bit rate; 0 keeps a value, a pane of 0xFFFF and 0 kbps
    // mean computed. The own camera's window records the applied size in the session.
    void ApplySendProfile(int how, int width, int height, WORD fps, UINT pane, WORD kbps);
    // Recreates the popup menu through the session.
    void BuildContextMenu();
    // Re-reads "DeviceCamIndex" (main) or "DeviceSecondCamIndex" (second) of the common key,
    // restarts the camera and tells the server.
    void ChangeCameraIndex();
    void EnableSending(BOOL on);
    void EnableSubStream(BOOL on, BOOL force);
    // Asks the encoder for a key frame; FALSE while no encoder is built (it says so).
    BOOL ForceKeyFrame();
    // 0 no camera (or the camera-type setting is not 1), 1 no serial port, 2 pan-tilt library
    // camera, 3 serial camera connected, 4 a camera with the system's camera control.
    int GetCameraControlKind() const;
    // Opens the H.264 encoder once (-1: the current size); FALSE while no encoder is available.
    BOOL OpenEncoders(int width, int height, BOOL compat);
    void PointCameraAt(uint32_t x, uint32_t y);
    // 0 camera, 1 or 2 picture: tells the send control and asks a key frame back on the camera.
    void SetVideoSourceMode(int mode);
    void ShowNoVideoPicture();
    // Opens the capture device (65535 = none), trying up to 5 capture sizes from the session's
    // capture size down and 320 x 240 last. TRUE on success.
    BOOL StartCamera(int device, BOOL);
    void StepCamera(uint32_t, uint32_t code);
    // Marks the media as stopped by the room and stops the send control's media.
    void StopMedia();
    CBLVideo_Send &SendControl() { return sendControl; }

    int kind; // 0 main camera
    BOOL sending = FALSE;
    BOOL subStream = FALSE;
    BOOL sizeChangePending = FALSE;
    BOOL mediaStopped = FALSE;
    BOOL showsNoVideo = FALSE;
    int sourceMode = 0;
    int device = kNoDevice;
    int captureWidth = 0, captureHeight = 0;
    int sendWidth = 0, sendHeight = 0;
    WORD sendFps = 0;
    WORD sendKbps = 0;
    int keyFrames = 0;
    int cameraType = 1; // the camera-type setting
    BOOL serialConnected = FALSE;
    HMENU contextMenu = nullptr;

protected:
    BOOL OnInitDialog() override;
    // The control goes while the window and its children still exist.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    CBLVideo_Send sendControl;
};
