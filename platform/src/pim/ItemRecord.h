// What the store keeps of one item: its kind, its field values by property
// id, and for appointments and tasks the recurrence pattern and attendees.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/pim.h"

namespace plat::pim {

// A field value as stored: integers (numbers and flags), reals (dates as
// DATE values, doubles), text, or bytes (blobs and streams).
using PropValue = std::variant<int64_t, double, std::u16string, std::vector<BYTE>>;

struct Pattern {
    LONG type = PIM_RECURS_DAILY;
    LONG interval = 1;
    LONG dayOfWeekMask = 0;
    LONG instance = 0;
    LONG dayOfMonth = 0;
    LONG monthOfYear = 0;
    bool noEndDate = true;
    LONG occurrences = 0;
    DATE patternEndDate = PIM_NO_DATE;

    bool operator==(const Pattern &) const = default;
};

struct Recipient {
    std::u16string name;
    std::u16string address;

    bool operator==(const Recipient &) const = default;
};

struct ItemRecord {
    LONG oid = 0;  // 0 until first saved
    int kind = 0;  // PIM_ITEM_*
    std::map<CEPROPID, PropValue> props;
    std::optional<Pattern> pattern;  // set while the item recurs
    std::vector<Recipient> recipients;
};

// The folder that holds a kind, and the kind a folder holds; 0 for neither.
int KindOfFolder(int folder);
bool IsItemKind(int kind);

}  // namespace plat::pim
