// What a status the MMS centre answered means to the caller: 0 for success,
// 650-653 for a transient failure worth a retry, 451-458 for a permanent one.
#pragma once

#include <cstdint>

namespace mm1 {

// X-Mms-Response-Status of m-send-conf and m-forward-conf.
int ResultOfResponseStatus(uint8_t status);
// X-Mms-Retrieve-Status of m-retrieve-conf.
int ResultOfRetrieveStatus(uint8_t status);

}  // namespace mm1
