// The subclass Corvane puts on the host window of every form: when the host
// frame is sized or activated, the compose form's window is brought to the
// front, since the host knows nothing of the windows a form opens. Every
// message then goes on to the frame's own procedure.
//
// One procedure is saved per process; that holds while every host window
// shares one original procedure, as the messaging host's frames do.
#pragma once

#include "platform/windows.h"

// Installs the subclass on the window; a window that already runs it keeps
// the procedure saved before.
void FormsLib_SubclassHostWindow(HWND hostWindow);
