#!/usr/bin/env python3
"""The setting-id check on small samples: what it must find and what it must leave."""

import os
import sys
import unittest

# The checker is read from the source tree, which stays free of caches.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402


def found(code):
    return [line.split(": ", 2)[1] for line in check_layers.setting_id_findings("sample.cpp", code)]


class SettingIds(unittest.TestCase):
    def test_a_local_or_numbered_id_is_found(self):
        cases = [
            ("constexpr int kSignatureInLastSlide = 189;\nBOOL a = Config_GetDword(kSignatureInLastSlide);",
             ["Config_GetDword(kSignatureInLastSlide)"]),
            ("static const DWORD kLimit = DWORD(146);\nvoid f() { Config_SetDword( kLimit , 1, FALSE); }",
             ["Config_SetDword(kLimit)"]),
            ("#define RECORD_FOLDER 9\nConfig_GetFolder(RECORD_FOLDER, &folder);", ["Config_GetFolder(RECORD_FOLDER)"]),
            ("enum { kMinimum = 92, kOther };\nint x = Config_GetDword(kMinimum);", ["Config_GetDword(kMinimum)"]),
            ("Config_GetDword(58);", ["Config_GetDword(58)"]),
            ("Config_GetNumberedDwords(values, count, 4);", ["Config_GetNumberedDwords(4)"]),
            ("constexpr int kFolder = 4;\nConfig_GetCurrentFolder(kFolder, &out);",
             ["Config_GetCurrentFolder(kFolder)"]),
            # A file's own reader of a setting by id takes its id first too.
            ("constexpr int kRestrict = 185;\nBOOL Setting(int id);\nif (Setting(kRestrict)) {}",
             ["Setting(kRestrict)"]),
            ("constexpr int kName = 37;\nCString v = StringSetting(kName);", ["StringSetting(kName)"]),
            ("constexpr int kPath = 6;\nconst SETTING_FOLDER *row = Setting_FindFolder(kPath);",
             ["Setting_FindFolder(kPath)"]),
        ]
        for code, expected in cases:
            with self.subTest(code=code):
                self.assertEqual(found(code), expected)

    def test_named_ids_values_and_other_calls_are_left(self):
        cases = [
            "Config_GetDword(SETTING_DWORD_MAX_SLIDES);",
            # A local constant as the value, not the id.
            "constexpr DWORD kNormal = 129;\nConfig_SetDword(SETTING_DWORD_PRIORITY, kNormal, TRUE);",
            "constexpr DWORD kHideSender = 0x40;\nConfig_TestSettingBits(SETTING_BITS_HIDE_DLG_CONTROL, kHideSender);",
            "Config_GetDword(SETTING_DWORD_CONTENT_CLASS_LIMIT_BASE + contentClass);",
            "Config_GetNumberedDwords(values, 3, SETTING_NUMBERED_EXPIRATION);",
            # Settings-change codes of windows are not setting ids.
            "constexpr WPARAM kSettingOrientation = 0x3002;\nOnSettingChange(kSettingOrientation, 0);\n"
            "SendMessageW(hwnd, WM_SETTINGCHANGE, kSettingOrientation, 0);",
            "// Config_GetDword(58) in a comment\n/* Config_GetDword(59) */",
            'LPCWSTR text = u"Config_GetDword(58)";',
            "constexpr int kId = 58;\nint Config_GetDwordCount(kId);",
        ]
        for code in cases:
            with self.subTest(code=code):
                self.assertEqual(found(code), [])

    def test_a_finding_names_the_line(self):
        code = "\n// one\nconstexpr int kX = 58;\n\nConfig_GetDword(kX);\n"
        (line,) = check_layers.setting_id_findings("forms/x.cpp", code)
        self.assertTrue(line.startswith("forms/x.cpp:5: Config_GetDword(kX): kX = 58"), line)


if __name__ == "__main__":
    unittest.main()
