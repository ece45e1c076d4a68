// The messaging host as a form sees it, standing in for the real one: it
// keeps what a form told it (each closing status, each action asked for) and
// answers nothing else. Forms do not own it; it is not counted.
#pragma once

#include <vector>

#include "platform/mapi.h"

class RecordingHost final : public IMessageFormHostEx {
public:
    HRESULT QueryInterface(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT FormClosing(IMessageFormEx *, LPMESSAGE, CLOSINGMSGSTATUS status) override
    {
        closing.push_back(status);
        return S_OK;
    }
    HRESULT GetGlobalSetting(ULONG, LPSPropValue) override { return E_NOTIMPL; }
    HRESULT SetGlobalSetting(const SPropValue *) override { return E_NOTIMPL; }
    HRESULT DoAction(IMessageFormEx *, LPMESSAGE, DWORD action, MESSAGEFIELDS *) override
    {
        actions.push_back(action);
        return S_OK;
    }
    HRESULT CreateNewMessage(LPCWSTR, LPMESSAGE *) override { return E_NOTIMPL; }

    std::vector<CLOSINGMSGSTATUS> closing;
    std::vector<DWORD> actions;
};
