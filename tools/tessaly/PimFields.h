// Field=Value words of `tessaly contacts add` turned into the puts of a new
// item. Field names are the object model's property names, ignoring case;
// every value is parsed before the item exists, so a word that does not
// parse creates nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/tessaly/Commands.h"
#include "tools/tessaly/PimSession.h"

template <class I>
struct FieldPut {
    std::string field;  // as the user wrote it, for messages
    std::function<HRESULT(I *)> put;
};

struct RecipientDesc {
    std::u16string name;
    std::u16string address;
};

// What a new item of interface I gets before its Save, and for a contact
// what is stored after it.
template <class I>
struct AddPlan {
    std::vector<FieldPut<I>> puts;
    std::vector<FieldPut<IRecurrencePattern>> pattern;
    std::vector<RecipientDesc> recipients;
    std::u16string picture;   // device path
    std::u16string ringTone;  // device path
};

// Parses words[from...]; false with a message in error at the first word
// that names no field of the kind or whose value does not parse.
bool Fields_Parse(const Args &words, size_t from, AddPlan<IContact> *plan, std::string *error);
bool Fields_Parse(const Args &words, size_t from, AddPlan<IAppointment> *plan, std::string *error);
bool Fields_Parse(const Args &words, size_t from, AddPlan<ITask> *plan, std::string *error);

// Local "YYYY-MM-DD[THH:MM[:SS]]" as a DATE.
bool Fields_ParseDate(const std::string &text, DATE *date);
// "Name <address>;..." (an entry without angle brackets is an address that
// is its own name); false for an entry that does not close its brackets or
// has text after them.
bool Fields_ParseRecipients(const std::string &text, std::vector<RecipientDesc> *out);
