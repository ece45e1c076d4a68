// A vCard or vCalendar read back by python3-vobject, as another program
// would read it. The script sees the text as `text` (UTF-8, its line ends as
// they stand); what it prints on standard output is the answer. A script
// that fails fails the test, with what it said and the text it was given.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace vobject_read_back {

inline std::string FileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vobject_read_back

// The file at path read back; the script and its output go in scratch.
inline std::string VobjectReadFile(const std::string &path, const std::string &script, const std::string &scratch)
{
    const std::string code = scratch + "/check.py", result = scratch + "/result.txt", log = scratch + "/log.txt";
    std::ofstream(code) << "import sys, vobject\n"
                           "text = open(sys.argv[1], encoding='utf-8', newline='').read()\n"
                        << script;
    const std::string command = "/usr/bin/python3 '" + code + "' '" + path + "' >'" + result + "' 2>'" + log + "'";
    EXPECT_EQ(std::system(command.c_str()), 0)
        << vobject_read_back::FileText(log) << "\n" << vobject_read_back::FileText(path);
    return vobject_read_back::FileText(result);
}

// The text read back, written to a file of scratch first.
inline std::string VobjectReadText(const std::string &text, const std::string &script, const std::string &scratch)
{
    const std::string path = scratch + "/export.txt";
    std::ofstream(path, std::ios::binary) << text;
    return VobjectReadFile(path, script, scratch);
}
