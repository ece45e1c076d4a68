// The gesture interface as the forms' windows read it: while it is loaded a
// tap, a hold or a pan arrives as WM_GESTURE, whose lParam is a handle to
// the gesture's record, to be closed once handled.
#pragma once

#include "core/framework/Global.h"
#include "platform/windows.h"

// The process's global when the gesture interface is loaded, else null.
inline QVR_Global *Gesture_LoadedGlobal()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    return global && global->m_bGestures ? global : nullptr;
}

// The record behind a WM_GESTURE's lParam into info; FALSE when it cannot be
// read.
inline BOOL Gesture_Read(QVR_Global *global, LPARAM lParam, GESTUREINFO *info)
{
    auto getInfo = ProcAs<BOOL (*)(HGESTUREINFO, GESTUREINFO *)>(global->m_pfnGesture[GESTURE_GET_INFO]);
    *info = GESTUREINFO{};
    info->cbSize = sizeof *info;
    return getInfo && getInfo(reinterpret_cast<HGESTUREINFO>(lParam), info);
}

inline void Gesture_Close(QVR_Global *global, LPARAM lParam)
{
    auto closeInfo = ProcAs<BOOL (*)(HGESTUREINFO)>(global->m_pfnGesture[GESTURE_CLOSE_INFO_HANDLE]);
    if (closeInfo)
        closeInfo(reinterpret_cast<HGESTUREINFO>(lParam));
}
