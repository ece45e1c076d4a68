/*
 * Holds a plain global pointer, null until set, without taking ownership.
 */
#include "forms/toolkit/FormsModule.h"

namespace {

CMMSGlobal *g_pFormsGlobal;

}  // namespace

CMMSGlobal *Forms_GetMMSGlobal()
{
    return g_pFormsGlobal;
}

void Forms_SetMMSGlobal(CMMSGlobal *global)
{
    g_pFormsGlobal = global;
}
