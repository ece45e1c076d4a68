// Identifiers of the resource test program's own image (TestImage.rc).
// Only #define lines: windres reads this file too.
#ifndef TEST_IMAGE_H
#define TEST_IMAGE_H

// Strings of the form "0123456789012..." of that many characters.
#define IDS_TEST_255 200
#define IDS_TEST_300 201
// Non-ASCII text, a surrogate pair included.
#define IDS_TEST_UNICODE 202
// 203 is left out: a hole in a block that holds strings.
#define IDS_TEST_AFTER_HOLE 204

#define IDR_TEST_DATA 300

#endif
