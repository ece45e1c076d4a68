// The four entry points of a newer platform's physics engine.
#include "platform/windows.h"

extern "C" {
PLATFORM_API int CreatePhysicsEngine() { return 9; }
PLATFORM_API int DestroyPhysicsEngine() { return 10; }
PLATFORM_API int SetPhysicsEngineUserTime() { return 11; }
PLATFORM_API int QueryPhysicsEngine() { return 12; }
}
