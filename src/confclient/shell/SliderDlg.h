// The popup position bar of the recorded-conference player: a skinned track with a draggable
// thumb that shows the playback position and seeks when the user clicks or drags. A child of
// the player window, which creates it, feeds it positions and clears the moved flag; lives as
// long as the player. UI thread.
#pragma once

#include "BLPictureEx.h"
#include "HBitmapButton.h"
#include "VLConfDialog.h"

#include "KitResourceIds.h"

// What the slider needs of the player: whether a playback runs, its length and the seek.
class ISliderPlayer {
public:
    virtual BOOL IsPlaybackRunning() const = 0;
    virtual int GetTotalSeconds() const = 0;
    virtual void SeekTo(int seconds) = 0;

protected:
    ~ISliderPlayer() = default;
};

// A room window like the others: once its own steps are done, a message gets the room's
// handling, so the arrow keys still step the playback while the thumb has the focus.
class CSliderDlg : public CVLConfDialog {
public:
    CSliderDlg(ISliderPlayer *player, classlib::CWnd *parent);
    ~CSliderDlg() override = default;

    // Creates the window from its template as a child of the parent.
    BOOL Create();
    // The skin's "back_PlayerPos_Bar.gif", else the resource; the window takes its size.
    BOOL LoadBackground(const wchar_t *resourceType, UINT resourceId);
    void SetThumbBitmaps(UINT normal, UINT pressed, UINT hover);
    void SetRange(int maximum) { range = maximum; }
    // Moves the thumb; ignored while the user drags unless forced.
    void SetPos(int position, BOOL force);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG *msg) override;

    CHBitmapButton thumb;
    // Set whenever the user moved the thumb; the player skips one update and clears it.
    BOOL moved = FALSE;
    CBLPictureEx background;
    RECT track = {};
    int range = 100;
    int thumbWidth = 1;
    BOOL thumbPressed = FALSE;
    BOOL dragging = FALSE;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    void DoDataExchange();

private:
    ISliderPlayer *player;
};
