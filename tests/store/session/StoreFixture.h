// A device logged on to its message store, with the store published as the
// process-wide one the way the transport does.
#pragma once

#include <string>
#include <vector>

#include "core/framework/Global.h"
#include "core/settings/Settings.h"
#include "store/StoreSession.h"
#include "support/TestDevice.h"

class StoreTest : public DeviceTest {
protected:
    void SetUp() override { LogOn(); }
    void TearDown() override { LogOff(); }

    void LogOn()
    {
        ASSERT_TRUE(StoreSession_Logon(&m_session));
        QVR_Global::GetGlobal()->m_pMsgStore = m_session.store;
    }
    void LogOff()
    {
        if (QVR_Global *global = QVR_Global::GetGlobal())
            global->m_pMsgStore = nullptr;
        StoreSession_Logoff(&m_session);
        QVR_Global::DestroyGlobal();
    }

    // The entry id recorded under a store tag, as bytes.
    static std::vector<BYTE> StoreEntryId(ULONG tag)
    {
        SBinary id = {};
        if (!Store_GetEntryIdProp(tag, &id))
            return {};
        std::vector<BYTE> bytes(id.lpb, id.lpb + id.cb);
        SBinary_Free(&id);
        return bytes;
    }

    static std::vector<BYTE> EntryIdOf(IMAPIProp *object)
    {
        SBinary id = {};
        if (!Mapi_GetEntryId(object, &id))
            return {};
        std::vector<BYTE> bytes(id.lpb, id.lpb + id.cb);
        SBinary_Free(&id);
        return bytes;
    }

    static std::u16string TextProp(IMAPIProp *object, ULONG tag)
    {
        SPropValue *value = nullptr;
        if (!Mapi_GetOneProp(object, tag, &value))
            return u"<missing>";
        std::u16string text = value->Value.lpszW;
        MAPIFreeBuffer(value);
        return text;
    }

    STORE_SESSION m_session = {};
};
