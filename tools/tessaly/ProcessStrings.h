// The process's resource module for as long as a command needs it: the
// strings, templates and pictures of the forms, as the messaging host has
// them.
#pragma once

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"

class CProcessStrings {
public:
    CProcessStrings()
    {
        m_resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
        QVR_Global::GetGlobal()->m_pResModule = &m_resources;
    }
    ~CProcessStrings() { QVR_Global::GetGlobal()->m_pResModule = nullptr; }
    CProcessStrings(const CProcessStrings &) = delete;
    CProcessStrings &operator=(const CProcessStrings &) = delete;

    CResModule &Resources() { return m_resources; }

private:
    CResModule m_resources;
};
