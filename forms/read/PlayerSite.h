// What the slide-show player asks of the controller that drives it. The
// controller owns the player and calls it directly; the player reaches back
// only through this site, so neither needs the other's class.
#pragma once

#include "platform/windows.h"

// The show's state as the controller keeps it.
enum PLAY_STATE : int {
    PLAY_STATE_READY = 0,    // set up, not yet started
    PLAY_STATE_STOPPED = 1,
    PLAY_STATE_PLAYING = 2,
    PLAY_STATE_PAUSED = 3,
    PLAY_STATE_NONE = 4,     // no show
};

class CPlayerSite {
public:
    virtual int GetState() const = 0;
    // quiet: the current slide is only set up still.
    virtual void Play(BOOL quiet) = 0;
    // value goes to the picture view's pause.
    virtual void Pause(int value) = 0;
    virtual void GoToSlide(int index, BOOL quiet) = 0;
    // Back to the first slide, shown still.
    virtual void Restart() = 0;
    // The player stopped by itself.
    virtual void SetStopped() = 0;
    // The show's clock reached its total: the display may dim again.
    virtual void ReleaseBacklight() = 0;
    virtual BOOL IsVoiceMail() = 0;
    virtual BOOL GetSpeakerMode() const = 0;

protected:
    ~CPlayerSite() = default;
};
