// Everything of the platform a system source needs.
#pragma once

#include "platform/types.h"
#include "platform/wstring.h"
#include "platform/format.h"
#include "platform/kernel.h"
#include "platform/systime.h"
#include "platform/heap.h"
#include "platform/loader.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/nls.h"
#include "platform/shell.h"
#include "platform/regnotify.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "platform/resource.h"
