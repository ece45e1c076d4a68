// Message kinds worked out from the slides a message holds: voice-mail and
// video messages get classes of their own, and an empty subject can be
// taken from the message's first text.
#pragma once

#include "core/text/CString.h"

class CMMSMessage;
class CSlideModel;

// Makes a one-slide message holding only a recorded sound (and, where the
// device allows it, a text) a voice-mail message: flag 0x1000 and the
// voice-mail class. The decoded content and part folder go afterwards.
// 1 when the message became one.
BOOL Msg_ApplyVoiceMailClass(CMMSMessage *message);
// On a CDMA device, gives a message with video and neither picture nor sound
// the video-message class. The decoded content and part folder go
// afterwards. 1 when the class was set.
BOOL Msg_ApplyVideoMessageClass(CMMSMessage *message);
// Fills an empty subject from the first slide text, else from the first text
// attachment. 1 when the subject was already set or has been set.
BOOL Msg_SubjectFromText(CSlideModel *model, CString *subject);
// Fills an empty subject from the message text where the device asks for
// it. 1 whenever the subject was empty and filling was on.
BOOL Msg_AutoFillSubject(CMMSMessage *message);
