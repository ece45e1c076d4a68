/*
 * Turns a caller's condition record into an object of its own and later decides whether a changed
 * value meets it. FromRecord settles whether the target is a number or a text, and HoldsFor uses
 * the registry type of the new value to choose the numeric or the text comparison. A number never
 * meets a text target, nor a string a numeric one. Text is case-folded on both sides, so case
 * makes no difference.
 */
#include "regnotify/RegistryNotifyCondition.h"

#include <cstring>

#include "internal/Utf.h"

namespace plat::regnotify {

namespace {

bool IsStringComparison(REG_COMPARISONTYPE type)
{
    return type == REG_CT_CONTAINS || type == REG_CT_STARTS_WITH || type == REG_CT_ENDS_WITH;
}

// Orders as the comparison asks; equality and ordering comparisons only.
template <typename T>
bool Compare(REG_COMPARISONTYPE type, const T &value, const T &target)
{
    switch (type) {
    case REG_CT_EQUAL:
        return value == target;
    case REG_CT_NOT_EQUAL:
        return value != target;
    case REG_CT_GREATER:
        return value > target;
    case REG_CT_GREATER_OR_EQUAL:
        return value >= target;
    case REG_CT_LESS:
        return value < target;
    case REG_CT_LESS_OR_EQUAL:
        return value <= target;
    default:
        return false;
    }
}

// The text of a string value up to its first terminator; the data is
// whatever a writer stored, so it is never read past its size.
std::u16string_view TextOf(const std::vector<BYTE> &data, std::u16string *storage)
{
    // The division drops an odd last byte: 5 bytes give 2 characters.
    storage->resize(data.size() / sizeof(WCHAR));
    if (!storage->empty())
        std::memcpy(storage->data(), data.data(), storage->size() * sizeof(WCHAR));
    std::u16string_view text(*storage);
    // Without a terminator, find gives npos and substr keeps the whole text. The view points into
    // storage, which must outlive it.
    return text.substr(0, text.find(u'\0'));
}

}  // namespace

HRESULT NotifyCondition::FromRecord(const NOTIFICATIONCONDITION *record, NotifyCondition *out)
{
    NotifyCondition condition;
    if (!record) {
        *out = condition;
        return S_OK;
    }
    condition.m_type = record->ctComparisonType;
    // Every value between these two enumerators is accepted, so the check depends on their being
    // the first and last comparisons.
    if (condition.m_type < REG_CT_ANYCHANGE || condition.m_type > REG_CT_ENDS_WITH)
        return E_INVALIDARG;
    if (condition.m_type == REG_CT_ANYCHANGE) {
        *out = condition;
        return S_OK;
    }
    condition.m_mask = record->dwMask;
    // A zero mask is what marks the target as text; it picks which member of TargetValue is read
    // below.
    condition.m_textTarget = record->dwMask == 0;
    if (IsStringComparison(condition.m_type) && !condition.m_textTarget)
        return E_INVALIDARG;
    if (condition.m_textTarget) {
        if (!record->TargetValue.psz)
            return E_INVALIDARG;
        condition.m_foldedTarget = FoldCase(std::u16string_view(record->TargetValue.psz));
    } else {
        condition.m_targetDword = record->TargetValue.dw;
    }
    *out = std::move(condition);
    return S_OK;
}

bool NotifyCondition::HoldsFor(const ValueState &value) const
{
    if (m_type == REG_CT_ANYCHANGE)
        return true;
    // A deleted value meets no condition but any change, not even REG_CT_NOT_EQUAL.
    if (!value)
        return false;
    // The size test keeps the copy within the data; a REG_DWORD of another size goes on to the
    // last return.
    if (value->type == REG_DWORD && value->data.size() == sizeof(DWORD)) {
        DWORD number;
        std::memcpy(&number, value->data.data(), sizeof number);
        return !m_textTarget && HoldsForDword(number);
    }
    if (value->type == REG_SZ || value->type == REG_EXPAND_SZ) {
        std::u16string storage;
        return m_textTarget && HoldsForText(FoldCase(TextOf(value->data, &storage)));
    }
    // Other kinds of data have nothing to compare with: any change counts.
    return true;
}

bool NotifyCondition::HoldsForDword(DWORD value) const
{
    // Only the value is masked. With mask 0xFF and target 0x05, the value 0x1205 becomes 0x05 and
    // is equal.
    return Compare(m_type, value & m_mask, m_targetDword);
}

bool NotifyCondition::HoldsForText(std::u16string_view folded) const
{
    std::u16string_view target(m_foldedTarget);
    switch (m_type) {
    case REG_CT_CONTAINS:
        return folded.find(target) != std::u16string_view::npos;
    case REG_CT_STARTS_WITH:
        return folded.starts_with(target);
    case REG_CT_ENDS_WITH:
        return folded.ends_with(target);
    default:
        return Compare(m_type, folded, target);
    }
}

}  // namespace plat::regnotify
