// The thirteen values of the picture details page, with the words and units
// of the resource module.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "media/Exif.h"
#include "support/TestDevice.h"

namespace exif_values {

// Runs one table of cases through Exif_FormatValue and compares both its return value and the text
// it writes. The fixture installs a resource module for the length of a test, because the expected
// texts are words and units taken from it. Each case starts from the zeroed record of Empty(),
// lets its own setter fill in one or two fields, and names the value to format. A null expected
// text stands for a value that is not shown, for which the call must return false.
class ExifValues : public DeviceTest {
protected:
    void SetUp() override
    {
        // The files are named before the global pointer is set, so code that looks through the
        // pointer finds the module already set up.
        m_resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
        QVR_Global::GetGlobal()->m_pResModule = &m_resources;
    }
    // The global holds a plain pointer to a member of this fixture, so it is cleared before the
    // fixture is destroyed; otherwise the next test would find a dangling pointer.
    void TearDown() override { QVR_Global::GetGlobal()->m_pResModule = nullptr; }

    // Owned by the fixture and lent to the global object between SetUp and TearDown.
    CResModule m_resources;
};

// A tagged record that holds nothing, as a file without EXIF values gives.
EXIF_INFO_TAGGED Empty()
{
    EXIF_INFO_TAGGED record;
    // The local record starts with indeterminate contents. Zeroing all of it gives null pointers,
    // zero counts and no bits in tagsPresent, so a case sets only what it is about.
    std::memset(&record, 0, sizeof record);
    // Has to follow the memset, which would wipe the mark again.
    record.info.recordMark = 1;
    return record;
}

TEST_F(ExifValues, EachValueInTheWordsOfThePage)
{
    // The record stores only a pointer to this array, so it must outlive the loop below. Byte 0xE9
    // is the letter that the expected text spells as U+00E9, which shows that the bytes are
    // converted by code page and not read as UTF-8.
    char make[] = "Abc \xE9";  // code page 1252
    // Two speeds, of which the page shows the first. Like make, the array is only pointed to by
    // the record.
    WORD iso[] = {400, 800};
    // The exposure rows cover the forms of a time: 10/1250 is reduced to 1/125 s, 25/10 is written
    // as 2.5 s, 2/1 as plain 2 s, and 0/1 is not shown. In the row with 4294967295 the expected
    // denominator is 4294967296, the value that number takes when it is held in a float.
    const struct {
        const char *name;
        // Changes the empty record for one case. Setters that need make or iso capture them by
        // reference; the others capture nothing.
        std::function<void(EXIF_INFO_TAGGED &)> set;
        EXIF_VALUE value;
        const char16_t *text;  // null: not shown
    } cases[] = {
        {"make", [&](EXIF_INFO_TAGGED &r) { r.info.make = make; }, EXIF_VALUE_MAKE, u"Abc \u00E9"},
        {"no make", [](EXIF_INFO_TAGGED &) {}, EXIF_VALUE_MAKE, nullptr},
        {"exposure 10/1250", [](EXIF_INFO_TAGGED &r) { r.info.exposureTime = {10, 1250}; }, EXIF_VALUE_EXPOSURE_TIME,
         u"1/125 s"},
        {"exposure 1/3", [](EXIF_INFO_TAGGED &r) { r.info.exposureTime = {1, 3}; }, EXIF_VALUE_EXPOSURE_TIME,
         u"1/3 s"},
        {"exposure 2/1", [](EXIF_INFO_TAGGED &r) { r.info.exposureTime = {2, 1}; }, EXIF_VALUE_EXPOSURE_TIME, u"2 s"},
        {"exposure 1/1", [](EXIF_INFO_TAGGED &r) { r.info.exposureTime = {1, 1}; }, EXIF_VALUE_EXPOSURE_TIME, u"1 s"},
        {"exposure 25/10", [](EXIF_INFO_TAGGED &r) { r.info.exposureTime = {25, 10}; }, EXIF_VALUE_EXPOSURE_TIME,
         u"2.5 s"},
        {"exposure 0/1", [](EXIF_INFO_TAGGED &r) { r.info.exposureTime = {0, 1}; }, EXIF_VALUE_EXPOSURE_TIME, nullptr},
        {"exposure 1/4294967295",
         [](EXIF_INFO_TAGGED &r) { r.info.exposureTime = {1, 0xFFFFFFFFu}; }, EXIF_VALUE_EXPOSURE_TIME,
         u"1/4294967296 s"},
        {"bias -2/3",
         [](EXIF_INFO_TAGGED &r) {
             // -2/3 is -0.666..., rounded to two decimals as -0.67.
             r.info.exposureBias = {-2, 3};
             // Bias has to be flagged as present: the later row with the same 1/3 but without this
             // bit expects no text. A stored 0 is a valid bias, so the number alone cannot tell
             // whether the file had one.
             r.tagsPresent = EXIF_PRESENT_EXPOSURE_BIAS;
         },
         EXIF_VALUE_EXPOSURE_BIAS, u"-0.67 EV"},
        {"bias 1/3",
         [](EXIF_INFO_TAGGED &r) {
             // A positive bias carries a plus sign, unlike the other positive numbers in this
             // table.
             r.info.exposureBias = {1, 3};
             r.tagsPresent = EXIF_PRESENT_EXPOSURE_BIAS;
         },
         EXIF_VALUE_EXPOSURE_BIAS, u"+0.33 EV"},
        {"bias 0/3",
         [](EXIF_INFO_TAGGED &r) {
             // Zero is written without a sign or decimals, and the denominator 3 leaves no trace.
             r.info.exposureBias = {0, 3};
             r.tagsPresent = EXIF_PRESENT_EXPOSURE_BIAS;
         },
         EXIF_VALUE_EXPOSURE_BIAS, u"0 EV"},
        {"bias -2/-3",
         [](EXIF_INFO_TAGGED &r) {
             // Two negative parts cancel out, so the sign must come from the quotient and not from
             // the numerator: -2/-3 gives +0.67.
             r.info.exposureBias = {-2, -3};
             r.tagsPresent = EXIF_PRESENT_EXPOSURE_BIAS;
         },
         EXIF_VALUE_EXPOSURE_BIAS, u"+0.67 EV"},
        {"bias not present", [](EXIF_INFO_TAGGED &r) { r.info.exposureBias = {1, 3}; }, EXIF_VALUE_EXPOSURE_BIAS,
         nullptr},
        {"sRGB",
         [](EXIF_INFO_TAGGED &r) {
             r.info.colorSpace = 1;
             r.tagsPresent = EXIF_PRESENT_COLOR_SPACE;
         },
         EXIF_VALUE_COLOR_SPACE, u"sRGB"},
        {"uncalibrated",
         [](EXIF_INFO_TAGGED &r) {
             r.info.colorSpace = 0xFFFF;
             r.tagsPresent = EXIF_PRESENT_COLOR_SPACE;
         },
         EXIF_VALUE_COLOR_SPACE, u"Uncalibrated"},
        {"colour space 2",
         [](EXIF_INFO_TAGGED &r) {
             // A value without a name of its own is still shown, as Unknown, because its bit says
             // the file had one.
             r.info.colorSpace = 2;
             r.tagsPresent = EXIF_PRESENT_COLOR_SPACE;
         },
         EXIF_VALUE_COLOR_SPACE, u"Unknown"},
        {"metering 2",
         [](EXIF_INFO_TAGGED &r) {
             r.info.meteringMode = 2;
             r.tagsPresent = EXIF_PRESENT_METERING_MODE;
         },
         EXIF_VALUE_METERING_MODE, u"Centre-weighted average"},
        {"metering 6",
         [](EXIF_INFO_TAGGED &r) {
             r.info.meteringMode = 6;
             r.tagsPresent = EXIF_PRESENT_METERING_MODE;
         },
         EXIF_VALUE_METERING_MODE, u"Partial"},
        {"metering 255",
         [](EXIF_INFO_TAGGED &r) {
             // 255 has its own word, Other. The case after this one sets only the presence bit and
             // leaves the mode at 0, which gives Unknown and not a hidden value.
             r.info.meteringMode = 255;
             r.tagsPresent = EXIF_PRESENT_METERING_MODE;
         },
         EXIF_VALUE_METERING_MODE, u"Other"},
        {"metering 0",
         [](EXIF_INFO_TAGGED &r) { r.tagsPresent = EXIF_PRESENT_METERING_MODE; }, EXIF_VALUE_METERING_MODE,
         u"Unknown"},
        {"light 17",
         [](EXIF_INFO_TAGGED &r) {
             r.info.lightSource = 17;
             r.tagsPresent = EXIF_PRESENT_LIGHT_SOURCE;
         },
         EXIF_VALUE_LIGHT_SOURCE, u"Standard light A"},
        {"light 21",
         [](EXIF_INFO_TAGGED &r) {
             r.info.lightSource = 21;
             r.tagsPresent = EXIF_PRESENT_LIGHT_SOURCE;
         },
         EXIF_VALUE_LIGHT_SOURCE, u"D65"},
        {"light 4",
         [](EXIF_INFO_TAGGED &r) {
             r.info.lightSource = 4;
             r.tagsPresent = EXIF_PRESENT_LIGHT_SOURCE;
         },
         EXIF_VALUE_LIGHT_SOURCE, u"Flash"},
        {"light 6",
         [](EXIF_INFO_TAGGED &r) {
             // 6 lies between values that have names and gets Unknown, so the words cannot be
             // looked up as one unbroken run.
             r.info.lightSource = 6;
             r.tagsPresent = EXIF_PRESENT_LIGHT_SOURCE;
         },
         EXIF_VALUE_LIGHT_SOURCE, u"Unknown"},
        {"flash fired",
         [](EXIF_INFO_TAGGED &r) {
             // 0x19 is binary 11001. Bit 0 says that the flash fired.
             r.info.flash = 0x19;
             r.tagsPresent = EXIF_PRESENT_FLASH;
         },
         EXIF_VALUE_FLASH, u"Fired"},
        {"flash not fired",
         [](EXIF_INFO_TAGGED &r) {
             // 0x18 differs from the case above only in bit 0, so the higher bits must not count
             // as fired.
             r.info.flash = 0x18;
             r.tagsPresent = EXIF_PRESENT_FLASH;
         },
         EXIF_VALUE_FLASH, u"Did not fire"},
        {"ISO", [&](EXIF_INFO_TAGGED &r) {
             // No presence bit is set here; the pointer and the count are enough for the speed to
             // be shown.
             r.info.isoSpeeds = iso;
             r.info.isoSpeedCount = 2;
         },
         EXIF_VALUE_ISO, u"ISO 400"},
        {"F number",
         [](EXIF_INFO_TAGGED &r) {
             // 28/10 is 2.8, padded to two decimals and shown without a unit.
             r.info.fNumber = {28, 10};
             r.tagsPresent = EXIF_PRESENT_F_NUMBER;
         },
         EXIF_VALUE_F_NUMBER, u"2.80"},
        {"shutter speed",
         [](EXIF_INFO_TAGGED &r) {
             // -20083/7207 is about -2.787, which rounds to -2.79. The raw value is shown with its
             // unit and is not turned into seconds.
             r.info.shutterSpeed = {-20083, 7207};
             r.tagsPresent = EXIF_PRESENT_SHUTTER_SPEED;
         },
         EXIF_VALUE_SHUTTER_SPEED, u"-2.79 Tv"},
        {"shutter speed over 0",
         [](EXIF_INFO_TAGGED &r) {
             // The bit says present, but a denominator of 0 gives no number, so the value is not
             // shown.
             r.info.shutterSpeed = {0, 0};
             r.tagsPresent = EXIF_PRESENT_SHUTTER_SPEED;
         },
         EXIF_VALUE_SHUTTER_SPEED, nullptr},
        {"date of 20 bytes",
         [](EXIF_INFO_TAGGED &r) {
             // All 20 bytes copied are text, with no terminating zero among them, so the length
             // has to come from the field and not from a search for the end. The digitized date
             // ends differently, which would show if it were used instead or read along.
             std::memcpy(r.info.dateTimeOriginal, "2024:05:06 07:08:09Z", 20);
             std::memcpy(r.info.dateTimeDigitized, "2024:05:06 07:08:10Y", 20);
         },
         EXIF_VALUE_DATE_TAKEN, u"2024:05:06 07:08:09Z"},
        {"no date", [](EXIF_INFO_TAGGED &) {}, EXIF_VALUE_DATE_TAKEN, u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXIF_INFO_TAGGED record = Empty();
        c.set(record);
        // Starts with other contents, so a call that leaves the text untouched is caught.
        CString text(u"before");
        // Only &record.info is passed, yet the result depends on tagsPresent, so the info must lie
        // inside a whole EXIF_INFO_TAGGED whenever its mark says so. The case without a date has a
        // non-null text and therefore expects true, unlike the one without a make.
        EXPECT_EQ(Exif_FormatValue(&record.info, c.value, &text), c.text != nullptr);
        EXPECT_EQ(std::u16string(text), c.text ? c.text : u"");
    }
}

}  // namespace exif_values
