// The test plug-in's contract: a client library of the transport, built for
// tests only, that appends each MMSPLUGIN_Notify call to a file of the
// device as one line of UTF-8, "appId<TAB>cbSize<TAB>kind<TAB>key<TAB>result",
// the numbers in decimal. A call without a record is not written.
#pragma once

#include "corvane/MmsClient.h"
#include "platform/types.h"

// The device path tests register the plug-in by; the loader finds it as
// libtestplugin.so once lib/fakes/testplugin/ is on the module path.
constexpr LPCWSTR TEST_PLUGIN_PATH = u"\\Windows\\TestPlugin.dll";
// The device file the calls are appended to.
constexpr LPCWSTR TEST_PLUGIN_JOURNAL = u"\\TestPluginCalls.txt";

// A check a test installs: it runs inside each call, before the call is
// written, and its result is the call's. Runs under the plug-in's lock: a
// check may install another, but a second thread's call waits for it.
typedef int (*PFN_TEST_PLUGIN_CHECK)(void *context, const WCHAR *appId, const MMSPLUGIN_NOTIFY *info);
// Installs a check (null: none) until the next install or the library's
// unload.
typedef void (*PFN_TEST_PLUGIN_SET_CHECK)(PFN_TEST_PLUGIN_CHECK check, void *context);

#define TEST_PLUGIN_SET_CHECK_EXPORT_NAME u"TestPlugin_SetCheck"
