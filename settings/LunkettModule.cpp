/*
 * Keeps one process-wide tally with plain, unlocked increments and decrements.
 */
#include "settings/LunkettModule.h"

namespace {
LONG g_objects;
}

void Lunkett_AddObject()
{
    ++g_objects;
}

void Lunkett_RemoveObject()
{
    --g_objects;
}

LONG Lunkett_ObjectCount()
{
    return g_objects;
}
