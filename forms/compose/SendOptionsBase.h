// What the two send options dialogs share: the expiry and delivery-time
// controls in their relative (a list of durations) or absolute (a date and a
// time) form, the report boxes, the check of the two times against each
// other, hiding option groups, the soft keys, and storing or resetting the
// user's default send options. The message's options change only on OK.
#pragma once

#include <span>
#include <vector>

#include "core/framework/BaseDialog.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/windows.h"
#include "store/MsgProps.h"

class CMenuBar;
class CMMSMessage;

// One row of a dialog's hiding table: in template templateId the control is
// hidden when a bit of mask is set in setting 122; a hidden row that closes
// its gap moves the rows below it up to where it was.
struct SENDOPT_HIDE_ROW {
    UINT templateId;
    int controlId;
    DWORD mask;
    BOOL closesGap;
};

// The list index a value selects: the last item for a value below 1, the
// first choice at least the value, else the last item; -1 for no choices.
int SendOptions_ChoiceIndex(const std::vector<DWORD> &choices, LONGLONG value);
// Ascending, every 0 (no expiry, immediate delivery) at the end.
void SendOptions_SortChoices(std::vector<DWORD> *choices);
// The template the short (full FALSE) or the full dialog uses for settings
// 123 and 124.
UINT SendOptions_TemplateId(BOOL full);

class CSendOptionsBase : public CBaseDialog {
public:
    CSendOptionsBase(CMMSMessage *message, UINT templateId);
    ~CSendOptionsBase() override;

    const MSGMAP *GetMessageMap() const override;
    // Collects the options and writes them into the message; the dialog
    // stays open when the times clash.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    // Forgets the message, so that a dialog closed with its form writes
    // nothing, then closes.
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;

    // A date or time picker changed: with a point-in-time delivery and a
    // relative expiry, an expiry that would end before the delivery moves
    // on.
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnImmediateToggled(WPARAM wParam, LPARAM lParam);
    LRESULT OnNoExpiryToggled(WPARAM wParam, LPARAM lParam);
    LRESULT OnExpirySelChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnSaveAsDefault(WPARAM wParam, LPARAM lParam);
    LRESULT OnResetDefaults(WPARAM wParam, LPARAM lParam);

    // Reads the two times into m_options; 0 (the user told) when both are in
    // the same mode and the delivery is not before the expiry.
    BOOL ReadTimes();
    // The times, then the dialog's own options, then the reports.
    BOOL Collect();

    CMMSMessage *m_pMessage;
    HMODULE m_hStringModule = nullptr;
    CMenuBar *m_pMenuBar = nullptr;
    MMS_SEND_OPTIONS m_options{};
    int m_nExpiryPrevSel = -1;
    HFONT m_hFont = nullptr;
    std::vector<DWORD> m_expiryChoices;
    std::vector<DWORD> m_deliveryChoices;
    UINT m_nTemplate;
    // Where the controls stood after the groups were hidden, relative to
    // the dialog's window; an id of 0 marks an unused entry.
    std::vector<DLGITEM_PLACE> m_places;

protected:
    // Priority, class and sender visibility into m_options.
    virtual void CollectOwn() = 0;
    // After a reset: the controls that only the full dialog has.
    virtual void ShowResetOwn() {}

    // Bold font on the controls, the options read, the lists filled and the
    // report boxes set.
    void LoadOptions(std::span<const int> boldIds);
    // expiry from the message (fromRecord: a point in time or a duration as
    // its flag says) or as given.
    void FillExpiry(DWORD expiry, BOOL fromRecord);
    void FillDelivery(DWORD deliveryTime);
    void HideOptionGroups(std::span<const SENDOPT_HIDE_ROW> table);
    void RecordPlaces(std::span<const int> ids);
    // Every recorded control back at its place.
    void RestorePlaces();
    void CreateMenuBar();
    void FreeResources();
    void SetPickers(int dateId, int timeId, DWORD seconds);
    void EnablePickers(int dateId, int timeId, BOOL enable);
    // The pickers at the current local time, disabled, when the box is
    // checked; enabled when it is not.
    void FollowCheckBox(int boxId, int dateId, int timeId);
    // Seconds of the date picker's day at the time picker's time of day.
    DWORD PickerSeconds(int dateId, int timeId) const;
    // The choice of the list's selected item; 0 without one.
    static DWORD SelectedChoice(HWND list, const std::vector<DWORD> &choices);
    // The lowest expiry index whose end lies after the delivery time
    // (seconds, 0 immediate), among the first five choices.
    int RequiredExpiryIndex(DWORD delivery) const;
    // Delivery a point in time, expiry a duration: the two then limit each
    // other while the user chooses.
    static BOOL TimesDependOnEachOther();
    CMsgProps *Props() const;
    BOOL IsChecked(int id) const;

    static const MSGMAP s_messageMap;
};
