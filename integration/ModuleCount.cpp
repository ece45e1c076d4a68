/*
 * Keeps one count, starting at 0, that Halvex_AddObject and Halvex_ReleaseObject must change in
 * pairs.
 */
#include "integration/ModuleCount.h"

namespace {
LONG g_objects;
}

void Halvex_AddObject()
{
    ++g_objects;
}

void Halvex_ReleaseObject()
{
    --g_objects;
}

LONG Halvex_ObjectCount()
{
    return g_objects;
}
