// IAppointment and ITask: their fields by property id, with the recurrence
// pattern and (for appointments) the attendees.
#include "pim/Items.h"

namespace plat::pim {

namespace {

// Makes the getter and putter of one field, both calling the same Access function with the same
// id. The overload is picked by the argument: a pointer reads, a value writes. PIM_FIELD(Start,
// DATE, Date, PIMPROP_START) gives get_Start and put_Start, which call Date(PIMPROP_START, ...).
// Because of override, a name or type that differs from the interface does not compile.
#define PIM_FIELD(Name, Type, Access, id)                                 \
    HRESULT get_##Name(Type *out) override { return Access(id, out); } \
    HRESULT put_##Name(Type value) override { return Access(id, value); }

// Holds no data of its own: the store and the record go to ItemObject, and the members only tie
// interface names to property ids.
class AppointmentObject : public ItemObject<IAppointment> {
public:
    AppointmentObject(std::shared_ptr<Store> store, ItemRecord record)
        : ItemObject(IID_IAppointment, std::move(store), std::move(record))
    {
    }

    // Type and Access must fit together: BSTR goes with Text, DATE with Date, VARIANT_BOOL with
    // Flag and LONG with Number.
    PIM_FIELD(Subject, BSTR, Text, PIMPROP_SUBJECT)
    PIM_FIELD(Location, BSTR, Text, PIMPROP_LOCATION)
    PIM_FIELD(Categories, BSTR, Text, PIMPROP_CATEGORIES)
    PIM_FIELD(Body, BSTR, Text, PIMPROP_BODY)
    PIM_FIELD(Start, DATE, Date, PIMPROP_START)
    PIM_FIELD(End, DATE, Date, PIMPROP_END)
    PIM_FIELD(AllDayEvent, VARIANT_BOOL, Flag, PIMPROP_ALLDAY)
    PIM_FIELD(BusyStatus, LONG, Number, PIMPROP_BUSYSTATUS)
    PIM_FIELD(Sensitivity, LONG, Number, PIMPROP_SENSITIVITY)
    PIM_FIELD(MeetingStatus, LONG, Number, PIMPROP_MEETINGSTATUS)
    PIM_FIELD(ReminderSet, VARIANT_BOOL, Flag, PIMPROP_REMINDERSET)
    PIM_FIELD(ReminderMinutesBeforeStart, LONG, Number, PIMPROP_REMINDERMINUTES)

    HRESULT get_IsRecurring(VARIANT_BOOL *out) override { return Recurring(out); }
    HRESULT GetRecurrencePattern(IRecurrencePattern **out) override { return Pattern(out); }
    HRESULT ClearRecurrencePattern() override { return ClearPattern(); }
    // The recipients are built from this object itself through Self(), not from a copy of its
    // record.
    HRESULT get_Recipients(IRecipients **out) override { return NewRecipients(Self(), out); }
};

class TaskObject : public ItemObject<ITask> {
public:
    TaskObject(std::shared_ptr<Store> store, ItemRecord record)
        : ItemObject(IID_ITask, std::move(store), std::move(record))
    {
    }

    // StartDate uses the same id as an appointment's Start, while the due date has its own id and
    // not PIMPROP_END.
    PIM_FIELD(Subject, BSTR, Text, PIMPROP_SUBJECT)
    PIM_FIELD(Categories, BSTR, Text, PIMPROP_CATEGORIES)
    PIM_FIELD(Body, BSTR, Text, PIMPROP_BODY)
    PIM_FIELD(StartDate, DATE, Date, PIMPROP_START)
    PIM_FIELD(DueDate, DATE, Date, PIMPROP_DUEDATE)
    PIM_FIELD(DateCompleted, DATE, Date, PIMPROP_DATECOMPLETED)
    PIM_FIELD(Importance, LONG, Number, PIMPROP_IMPORTANCE)
    PIM_FIELD(Complete, VARIANT_BOOL, Flag, PIMPROP_COMPLETE)
    PIM_FIELD(Sensitivity, LONG, Number, PIMPROP_SENSITIVITY)
    PIM_FIELD(ReminderSet, VARIANT_BOOL, Flag, PIMPROP_REMINDERSET)
    PIM_FIELD(ReminderTime, DATE, Date, PIMPROP_REMINDERTIME)

    HRESULT get_IsRecurring(VARIANT_BOOL *out) override { return Recurring(out); }
    HRESULT GetRecurrencePattern(IRecurrencePattern **out) override { return Pattern(out); }
    HRESULT ClearRecurrencePattern() override { return ClearPattern(); }
};

#undef PIM_FIELD

}  // namespace

// The class is local to this file, so other code makes appointments through this function.
IDispatch *NewAppointment(std::shared_ptr<Store> store, ItemRecord record)
{
    return new AppointmentObject(std::move(store), std::move(record));
}

IDispatch *NewTask(std::shared_ptr<Store> store, ItemRecord record)
{
    return new TaskObject(std::move(store), std::move(record));
}

}  // namespace plat::pim
