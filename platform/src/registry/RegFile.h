// Registry export files: the text a registry editor writes and reads back.
//
//   Windows Registry Editor Version 5.00      (or REGEDIT4; optional)
//   ; a comment
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Key]         (keys are made as needed)
//   "Text"="C:\\path \"quoted\""              REG_SZ
//   @="default value"
//   "Count"=dword:0000003c
//   "Blob"=hex:0a,1b,\                        REG_BINARY, continued on the
//     2c                                      next line after a backslash
//   "List"=hex(7):61,00,00,00,00,00           any type by number, raw bytes
//   "Old"=-                                   deletes the value
//   [-HKEY_CURRENT_USER\Software\Gone]        deletes the key and its subtree
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "registry/KeyPath.h"

namespace plat::reg {

struct RegFileValue {
    KeyName name;
    bool remove = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct RegFileSection {
    int root = 0;  // index of the predefined root, 0..3
    std::vector<KeyName> path;
    bool remove = false;
    std::vector<RegFileValue> values;
};

using RegFile = std::vector<RegFileSection>;

struct RegFileError {
    size_t line = 0;  // from 1; 0 when the file itself could not be read
    std::string reason;
};

// Reads the whole text; false with the first line it cannot read.
bool ParseRegFile(std::string_view text, RegFile *file, RegFileError *error);

// Reads and parses a host file: ERROR_SUCCESS, the error reading the file
// (line 0), or ERROR_INVALID_DATA for a line it cannot read.
LONG LoadRegFile(const std::string &hostPath, RegFile *file, RegFileError *error);

}  // namespace plat::reg
