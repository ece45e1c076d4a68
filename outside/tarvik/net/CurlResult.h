// What a libcurl failure means to the caller of a transfer.
#pragma once

#include <curl/curl.h>

namespace mm1 {

// The library's result code for a transfer that libcurl ended with code
// (not CURLE_OK): unreachable, timed out or broken, cancelled, or failed.
int ResultOfCurl(CURLcode code);

}  // namespace mm1
