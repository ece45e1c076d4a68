// The platform's journals: text files in the device folder with one line per
// event, its fields separated by tabs. Each line is written with one append,
// so the processes of a device never interleave their lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The platform clock's UTC time as journals write it: "2024-05-14T09:30:00Z".
std::string JournalTime();
// Appends one line of fields to the journal of that name; tabs and line ends
// inside a field become blanks.
void AppendJournal(const char *name, std::vector<std::string> fields);
// The lines of the journal that have exactly `fields` fields, oldest first.
std::vector<std::vector<std::string>> ReadJournal(const char *name, size_t fields);

// One line of the launch journal: what was launched or asked for, its
// arguments and how it went (TEST_LAUNCH's outcomes).
void JournalLaunch(std::u16string_view program, std::u16string_view args, const char *outcome);

}  // namespace plat
