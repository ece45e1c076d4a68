// What the message builder and package wrap tests set up alike: input files
// on the device, pictures encoded by the test's own codec binding, the send
// size of the GSM profile and the count of a store folder. Header only: it
// uses the core, store and media libraries, which test_support does not link.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/net/Network.h"
#include "media/Bitmap.h"
#include "media/ImageDispatch.h"
#include "store/Mm1Config.h"
#include "store/StoreSession.h"
#include "support/TestDevice.h"

// Writes a device file under "\My Documents\in\" and gives its path.
inline std::u16string PutInputFile(const TestDevice &device, const std::string &name, const std::string &bytes)
{
    device.WriteFile("My Documents/in/" + name, bytes);
    return u"\\My Documents\\in\\" + std::u16string(name.begin(), name.end());
}

// Encodes a 24-bit picture of the given sides to `path`, its bytes in order
// from `nextByte(index)`.
template <typename NextByte>
void EncodePicture(const std::u16string &path, int width, int height, MEDIA_TYPE type, int quality,
                   NextByte nextByte)
{
    PACKED_DIB *dib = Image_AllocDib(width, height, 24);
    EXPECT_NE(dib, nullptr);
    if (!dib)
        return;
    BYTE *bits = Dib_GetBits(dib);
    const int64_t bytes = Dib_RowBytes(width, 24) * height;
    for (int64_t i = 0; i < bytes; ++i)
        bits[i] = nextByte(i);
    EXPECT_TRUE(Image_EncodeFile(dib, path.c_str(), type, quality, nullptr, 0));
    Image_FreeDib(dib);
}

// The current profile of the GSM network allows messages of this size.
inline void SaveGsmMaxSendSize(DWORD bytes)
{
    CMm1Config config;
    config.LoadDefaults(NET_GSM);
    ASSERT_TRUE(config.SetProfileId(u"gsm"));
    ASSERT_TRUE(config.SetProfileName(u"gsm"));
    config.m_config.network = DWORD(NET_GSM);
    ASSERT_TRUE(config.SetMaxSendSize(bytes));
    ASSERT_TRUE(config.SaveProfile(1));
}

// Messages in a folder of the store, through a session of the test's own;
// -1 when the folder cannot be read.
inline int StoreFolderCount(ULONG tag)
{
    STORE_SESSION session{};
    if (!StoreSession_Logon(&session))
        return -1;
    int n = -1;
    {
        CStoreHelper helper(session.store);
        IMAPIFolder *folder = helper.GetFolder(tag, nullptr);
        SPropValue *count = nullptr;
        if (folder && Mapi_GetOneProp(folder, PR_CONTENT_COUNT, &count)) {
            n = count->Value.l;
            MAPIFreeBuffer(count);
        }
    }
    StoreSession_Logoff(&session);
    return n;
}
