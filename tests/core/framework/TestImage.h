// String ids of the core dialog tests' own image.
#pragma once

#define IDS_TEST_FORMAT 10
#define IDS_TEST_ARGUMENT 11
#define IDS_TEST_MISSING 12
