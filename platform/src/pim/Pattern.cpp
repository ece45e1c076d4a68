// IRecurrencePattern: a view of the item's pattern. Reads show the item's
// pattern as it is now; a put changes it and makes the item recur.
#include "pim/ComObject.h"
#include "pim/ItemParts.h"

namespace plat::pim {

namespace {

// Holds no pattern values of its own: an accessor names a Pattern member by pointer, and Read or
// Write reaches it through m_item.Core(). A new plain field needs only a getter and a putter with
// the member's own type.
class PatternObject : public ComObject<IRecurrencePattern> {
public:
    explicit PatternObject(const ItemRef &item) : ComObject(IID_IRecurrencePattern), m_item(item) {}

    HRESULT get_RecurrenceType(LONG *out) override { return Read(out, &Pattern::type); }
    HRESULT put_RecurrenceType(LONG value) override { return Write(value, &Pattern::type); }
    HRESULT get_Interval(LONG *out) override { return Read(out, &Pattern::interval); }
    HRESULT put_Interval(LONG value) override { return Write(value, &Pattern::interval); }
    HRESULT get_DayOfWeekMask(LONG *out) override { return Read(out, &Pattern::dayOfWeekMask); }
    HRESULT put_DayOfWeekMask(LONG value) override { return Write(value, &Pattern::dayOfWeekMask); }
    HRESULT get_Instance(LONG *out) override { return Read(out, &Pattern::instance); }
    HRESULT put_Instance(LONG value) override { return Write(value, &Pattern::instance); }
    HRESULT get_DayOfMonth(LONG *out) override { return Read(out, &Pattern::dayOfMonth); }
    HRESULT put_DayOfMonth(LONG value) override { return Write(value, &Pattern::dayOfMonth); }
    HRESULT get_MonthOfYear(LONG *out) override { return Read(out, &Pattern::monthOfYear); }
    HRESULT put_MonthOfYear(LONG value) override { return Write(value, &Pattern::monthOfYear); }
    HRESULT get_Occurrences(LONG *out) override { return Read(out, &Pattern::occurrences); }
    HRESULT put_Occurrences(LONG value) override { return Write(value, &Pattern::occurrences); }
    HRESULT get_PatternEndDate(DATE *out) override { return Read(out, &Pattern::patternEndDate); }
    HRESULT put_PatternEndDate(DATE value) override { return Write(value, &Pattern::patternEndDate); }

    // Written out instead of using Read because the member is a bool and the caller's type is
    // VARIANT_BOOL: T cannot be both, and true has to come out as VARIANT_TRUE, which is -1, not
    // 1.
    HRESULT get_NoEndDate(VARIANT_BOOL *out) override
    {
        if (!out)
            return E_POINTER;
        *out = m_item.Core().GetPattern().noEndDate ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // Any nonzero value counts as true, so both 1 and -1 are stored as true. The comparison also
    // gives Write the bool that the member's type asks for.
    HRESULT put_NoEndDate(VARIANT_BOOL value) override { return Write(value != 0, &Pattern::noEndDate); }

private:
    // T is deduced from both arguments, so a getter whose out type differs from the member's does
    // not compile.
    template <typename T>
    HRESULT Read(T *out, T Pattern::*field)
    {
        if (!out)
            return E_POINTER;
        *out = m_item.Core().GetPattern().*field;
        return S_OK;
    }
    template <typename T>
    HRESULT Write(T value, T Pattern::*field)
    {
        // The lambda holds value and field by reference, so it may run only while this call lasts.
        m_item.Core().ChangePattern([&](Pattern *p) { p->*field = value; });
        return S_OK;
    }

    ItemRef m_item;
};

}  // namespace

// Nothing is read from the item until a getter is called.
HRESULT NewPattern(const ItemRef &item, IRecurrencePattern **out)
{
    if (!out)
        return E_POINTER;
    *out = new PatternObject(item);
    return S_OK;
}

}  // namespace plat::pim
