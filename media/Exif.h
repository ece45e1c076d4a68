// The EXIF block of a JPEG's APP1 segment: the camera information read into
// one record, the values of the picture details page, and the pixel size
// rewritten in a copy's header.
#pragma once

#include "core/files/Stream.h"
#include "core/media/MediaTypes.h"
#include "core/text/CString.h"
#include "platform/windows.h"

struct EXIF_RATIONAL {
    DWORD numerator;
    DWORD denominator;
};

struct EXIF_SRATIONAL {
    LONG numerator;
    LONG denominator;
};

// A date and time as the file holds it: 20 bytes that need not end with a
// zero. Read it with Exif_DateText.
constexpr int EXIF_DATE_CHARS = 20;

// The camera information of one picture, in the processor's byte order. Texts
// are the file's 8-bit characters, each in its own block ending with a zero;
// the maker note is raw bytes with a zero after them. After the values comes
// one marker per tag, in the values' order: a byte count for texts and dates,
// the number of ISO values, 1 for any other tag the file holds; 0 for a tag it
// does not hold.
struct EXIF_INFO {
    DWORD recordMark;  // always 1
    char *make;
    char *model;
    char dateTimeOriginal[EXIF_DATE_CHARS];
    char dateTimeDigitized[EXIF_DATE_CHARS];
    BYTE exifVersion[4];  // in file order
    EXIF_RATIONAL xResolution;
    EXIF_RATIONAL yResolution;
    DWORD resolutionUnit;
    char *userComment;  // the text after the 8-byte character code
    WORD flash;
    WORD *isoSpeeds;
    WORD lightSource;
    WORD exposureProgram;
    WORD colorSpace;
    EXIF_SRATIONAL shutterSpeed;
    EXIF_RATIONAL fNumber;
    EXIF_RATIONAL aperture;
    EXIF_RATIONAL compressedBitsPerPixel;
    EXIF_RATIONAL exposureTime;
    EXIF_RATIONAL focalLength;
    EXIF_SRATIONAL brightness;
    EXIF_SRATIONAL exposureBias;
    EXIF_RATIONAL maxAperture;
    EXIF_RATIONAL subjectDistance;
    DWORD meteringMode;
    EXIF_RATIONAL exposureIndex;
    char dateTime[EXIF_DATE_CHARS];
    char *software;
    WORD orientation;
    char *imageDescription;
    WORD yCbCrPositioning;
    char *copyright;
    // The four value bytes in file order, the first in the lowest byte.
    DWORD componentsConfiguration;
    BYTE flashpixVersion[4];  // in file order
    WORD pixelXDimension;
    WORD pixelYDimension;
    BYTE *makerNote;

    WORD makeLength;
    WORD modelLength;
    WORD dateTimeOriginalLength;
    WORD dateTimeDigitizedLength;
    WORD hasExifVersion;
    WORD hasXResolution;
    WORD hasYResolution;
    WORD hasResolutionUnit;
    WORD userCommentLength;  // with the character code
    WORD isoSpeedCount;
    WORD hasFlash;
    WORD hasLightSource;
    WORD hasExposureProgram;
    WORD hasColorSpace;
    WORD hasShutterSpeed;
    WORD hasFNumber;
    WORD hasAperture;
    WORD hasCompressedBitsPerPixel;
    WORD hasExposureTime;
    WORD hasFocalLength;
    WORD hasBrightness;
    WORD hasExposureBias;
    WORD hasMaxAperture;
    WORD hasSubjectDistance;
    WORD hasMeteringMode;
    WORD hasExposureIndex;
    WORD dateTimeLength;
    WORD softwareLength;
    WORD hasOrientation;
    WORD imageDescriptionLength;
    WORD hasYCbCrPositioning;
    WORD copyrightLength;
    WORD hasComponentsConfiguration;
    WORD hasFlashpixVersion;
    WORD hasPixelXDimension;
    WORD hasPixelYDimension;
    WORD makerNoteLength;
};

// Kinds of record Exif_ReadJpeg makes: the record alone, or the record with
// the tag-present word after it (EXIF_INFO_TAGGED).
enum {
    EXIF_KIND_RECORD = 1,
    EXIF_KIND_TAGGED = 2,
};

struct EXIF_INFO_TAGGED {
    EXIF_INFO info;
    DWORD tagsPresent;  // EXIF_PRESENT_*
    DWORD reserved[3];
};

// Tags met in the file, whether or not their value was kept.
enum : DWORD {
    EXIF_PRESENT_USER_COMMENT = 0x1,
    EXIF_PRESENT_FLASH = 0x8,
    EXIF_PRESENT_LIGHT_SOURCE = 0x20,
    EXIF_PRESENT_EXPOSURE_PROGRAM = 0x40,
    EXIF_PRESENT_COLOR_SPACE = 0x80,
    EXIF_PRESENT_SHUTTER_SPEED = 0x200,
    EXIF_PRESENT_F_NUMBER = 0x400,
    EXIF_PRESENT_APERTURE = 0x800,
    EXIF_PRESENT_COMPRESSED_BPP = 0x1000,
    EXIF_PRESENT_EXPOSURE_TIME = 0x2000,
    EXIF_PRESENT_FOCAL_LENGTH = 0x4000,
    EXIF_PRESENT_BRIGHTNESS = 0x8000,
    EXIF_PRESENT_EXPOSURE_BIAS = 0x10000,
    EXIF_PRESENT_MAX_APERTURE = 0x20000,
    EXIF_PRESENT_SUBJECT_DISTANCE = 0x40000,
    EXIF_PRESENT_METERING_MODE = 0x80000,
    EXIF_PRESENT_EXPOSURE_INDEX = 0x200000,
    EXIF_PRESENT_ORIENTATION = 0x800000,
    EXIF_PRESENT_COMPONENTS = 0x2000000,
    EXIF_PRESENT_FLASHPIX_VERSION = 0x4000000,
    EXIF_PRESENT_PIXEL_X = 0x8000000,
    EXIF_PRESENT_PIXEL_Y = 0x10000000,
};

// Results of Exif_ReadJpeg.
enum {
    EXIF_READ_OK = 0,
    EXIF_READ_NONE = -1,  // no EXIF, or it could not be read
    EXIF_READ_NO_RECORD = -803,
    EXIF_READ_SEEK_FAILED = -804,
    EXIF_READ_FAILED = -805,
};

// The EXIF of a JPEG file into a new tagged record (*info, freed with
// Image_FreeExif). A type word the file name decides (see
// Image_GetFileInfo) is taken from the extension. 0, *info null, when the
// EXIF setting is off (the file is not opened), the file is no JPEG, cannot
// be opened or holds no EXIF; 1 with the record.
BOOL Image_ReadExif(LPCWSTR path, EXIF_INFO **info, MEDIA_TYPE type);
void Image_FreeExif(EXIF_INFO *info);

// Finds the first APP1 segment of a JPEG stream and reads its EXIF into a new
// record of the kind (EXIF_KIND_*), kept in *info on success. On failure
// *info is null. A record cut short keeps what came before the cut.
int Exif_ReadJpeg(IO_STREAM *stream, EXIF_INFO **info, int kind);
// Fills the record from a TIFF block (the APP1 payload after "Exif" and its
// two zero bytes); tagsPresent receives EXIF_PRESENT_* bits. 0 when the
// block was read, also when a value outside it ended the reading early; -1
// for a null block or record or no memory.
int Exif_ParseTiff(const BYTE *block, DWORD length, EXIF_INFO *info, DWORD *tagsPresent);
// Frees the texts, arrays and the record; nothing for null or a block that is
// not a record.
void Exif_Free(EXIF_INFO *info);

// The tag-present word of a tagged record.
inline DWORD Exif_TagsPresent(const EXIF_INFO *info)
{
    return reinterpret_cast<const EXIF_INFO_TAGGED *>(info)->tagsPresent;
}

// At most the 20 characters of a date field, up to its first zero, as
// 8-bit text.
CString Exif_DateText(const char (&date)[EXIF_DATE_CHARS]);

// The thirteen values of the picture details page, in its order.
enum EXIF_VALUE {
    EXIF_VALUE_MAKE,
    EXIF_VALUE_MODEL,
    EXIF_VALUE_SOFTWARE,
    EXIF_VALUE_COLOR_SPACE,
    EXIF_VALUE_SHUTTER_SPEED,
    EXIF_VALUE_FLASH,
    EXIF_VALUE_F_NUMBER,
    EXIF_VALUE_EXPOSURE_TIME,
    EXIF_VALUE_ISO,
    EXIF_VALUE_METERING_MODE,
    EXIF_VALUE_LIGHT_SOURCE,
    EXIF_VALUE_EXPOSURE_BIAS,
    EXIF_VALUE_DATE_TAKEN,
    EXIF_VALUE_COUNT,
};

// One value of a tagged record as the details page shows it, with the words
// and units of the process's resource module. FALSE, and an empty text, when
// the record does not hold it: the page then leaves make, model and software
// as they are and empties the others.
BOOL Exif_FormatValue(const EXIF_INFO *info, EXIF_VALUE value, CString *text);

// Sets the EXIF PixelXDimension and PixelYDimension of the first APP1 segment
// in the block, each in its tag's own width (SHORT or LONG). A SHORT that
// cannot hold the value is left alone; without both tags inside the block
// nothing is written. 1 when either was written.
BOOL Exif_SetPixelSize(BYTE *segments, int length, int width, int height);
