// The forms' look as the resource module gives it: fonts by kind.
#pragma once

// The font kinds of CResModule::CreateFont.
enum FONT_KIND {
    FONT_KIND_NORMAL = 0,   // face and size from UI strings, else "Tahoma" 9
    FONT_KIND_SECOND = 1,   // likewise, from two other strings
    FONT_KIND_DEFAULT = 2,  // "Tahoma" 9
    FONT_KIND_THIRD = 3,    // face and size from UI strings, else no font
    FONT_KIND_SIZED = 4,    // the forms' face at the caller's size
};
