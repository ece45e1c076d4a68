// New MMS messages in a folder of the open store, for the transport's tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "store/MmsMessage.h"
#include "store/StoreSession.h"
#include "support/PackageWriter.h"

// A new MMS message of the folder, bound to its store entry; null when the
// store made none.
inline std::unique_ptr<CMMSMessage> NewStoreMessage(IMsgStore *store, ULONG folderTag)
{
    CStoreHelper helper(store);
    IMessage *stored = nullptr;
    EXPECT_EQ(helper.CreateMessage(folderTag, &stored), S_OK);
    if (!stored)
        return nullptr;
    auto message = std::make_unique<CMMSMessage>();
    EXPECT_TRUE(message->OpenFromMapi(stored, nullptr, 0));
    stored->Release();
    return message;
}

// Gives the message a package whose one part is forward-locked content.
inline void WriteForwardLockedPackage(const TestDevice &device, CMMSMessage *message)
{
    CString package;
    message->GetPackagePath(&package);
    const std::string drmMessage =
        "--b7\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: binary\r\n\r\nmine\r\n--b7--\r\n";
    WritePartsPackage(device, static_cast<LPCWSTR>(package),
                      {{"a.dm", "application/vnd.oma.drm.message", drmMessage, u"", u"a.dm"}}, "");
}
