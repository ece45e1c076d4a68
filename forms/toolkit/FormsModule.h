// The forms library's hold on the process: the core object that Corvane made
// for it, whose boxes and words every form uses. Set when the library
// starts; null in a library that has none.
#pragma once

class CMMSGlobal;

CMMSGlobal *Forms_GetMMSGlobal();
void Forms_SetMMSGlobal(CMMSGlobal *global);
