// What the COM tests and their server module share: the class the module
// serves and the interface its objects answer.
#pragma once

#include "platform/com.h"

// {6A1C0E52-93D4-4B7A-8F0E-2C5D71B3A901}
constexpr CLSID CLSID_ComTestThing = {0x6A1C0E52, 0x93D4, 0x4B7A, {0x8F, 0x0E, 0x2C, 0x5D, 0x71, 0xB3, 0xA9, 0x01}};
// {6A1C0E53-93D4-4B7A-8F0E-2C5D71B3A901}
constexpr IID IID_IComTestThing = {0x6A1C0E53, 0x93D4, 0x4B7A, {0x8F, 0x0E, 0x2C, 0x5D, 0x71, 0xB3, 0xA9, 0x01}};

class IComTestThing : public IUnknown {
public:
    virtual LONG Answer() = 0;
};

// The module name the class is registered under.
#define COMTEST_MODULE u"comtestserver.dll"
