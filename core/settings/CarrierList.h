// The carrier list: the MMS centre settings of each operator the phone knows,
// keyed by the operator's name.
#pragma once

#include "core/text/CString.h"

// Whether the carrier list has an entry for the operator.
BOOL Config_HasCarrierEntry(const CString &operatorName);
// Reads the operator's carrier entry; values it lacks read as empty, and the
// ports as 9201 and -1 (WAP 2.0 not used). 1 when name, MMSC address and
// gateway are all given.
BOOL Config_ReadCarrierEntry(const CString &operatorName, CString *name, CString *gateway, CString *mmscUri,
                             int *wap1Port, int *wap2Port);
