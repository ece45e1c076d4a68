// The automation's calls for a window of any process of the device: this
// process's windows get the local calls, another process's are asked of that
// process one request at a time, so its input queues in the order given.
#include <algorithm>
#include <string_view>

#include "automation/DeviceInput.h"
#include "platform/automation.h"
#include "user/Remote.h"

using plat::automation::kDeviceToolbarLimit;
using plat::automation::kSoftKeyLimit;
using plat::wm::DeviceRequest;
using plat::wm::DeviceVerb;

namespace {

// True means that the request was answered, not that the answer was yes. On failure *result keeps
// its old value.
bool Ask(DeviceVerb verb, HWND hwnd, int32_t arg, uint64_t *result = nullptr)
{
    DeviceRequest request;
    request.verb = verb;
    request.hwnd = hwnd;
    request.arg = arg;
    uint64_t answer = 0;
    if (!plat::wm::AskDevice(request, &answer, nullptr))
        return false;
    if (result)
        *result = answer;
    return true;
}

// The items the other process reads one request at a time, for as many as
// it says it has; empty when any request or answer fails.
template <typename Item>
std::vector<Item> AskItems(DeviceVerb verb, HWND hwnd, size_t limit,
                           bool (*decode)(std::u16string_view, Item *))
{
    std::vector<Item> items;
    // The count comes anew with each answer, so a list that shrinks meanwhile ends the loop early.
    // Three items take four requests: the one for index 3 is told a count of 3 and stops. Reaching
    // the limit ends the loop without that last request.
    for (size_t index = 0; index < limit; ++index) {
        DeviceRequest request;
        request.verb = verb;
        request.hwnd = hwnd;
        request.arg = int32_t(index);
        uint64_t count = 0;
        std::u16string text;
        if (!plat::wm::AskDevice(request, &count, &text))
            return {};
        // Tested before decoding, because an answer for an index past the end has no item in it.
        if (index >= count)
            break;
        Item item;
        if (!decode(text, &item))
            return {};
        items.push_back(std::move(item));
    }
    return items;
}

// A window the other process answered with: only one of its own.
HWND OfProcessAsked(uint64_t found, HWND asked)
{
    HWND window = HWND(uintptr_t(found));
    // The upper 32 bits of a handle must agree with those of the window asked: for 0x500000010, an
    // answer of 0x500000020 passes and 0x600000020 becomes null.
    return uint32_t(uintptr_t(window) >> 32) == uint32_t(uintptr_t(asked) >> 32) ? window : nullptr;
}

// Input the other process queued: TRUE only when it says so.
BOOL AskInput(DeviceVerb verb, HWND hwnd, int32_t arg)
{
    uint64_t queued = 0;
    // No answer and an answer of 0 both come out as FALSE.
    return Ask(verb, hwnd, arg, &queued) && queued ? TRUE : FALSE;
}

// A key a keyboard has.
bool IsKey(UINT vk)
{
    // Allows 1 to 0xFE; 0 and 0xFF are refused.
    return vk > 0 && vk < 0xFF;
}

// Where a long text is cut: at most the limit, never inside a surrogate pair.
size_t CutLength(const std::u16string_view &rest)
{
    size_t length = std::min(rest.size(), plat::wm::kDeviceTextLimit);
    // If the last unit that fits is the first half of a pair, it moves to the next piece together
    // with its second half. A length of 1 is never reduced, as an empty piece would keep the
    // caller's loop from advancing.
    if (length < rest.size() && length > 1 && rest[length - 1] >= 0xD800 && rest[length - 1] <= 0xDBFF)
        --length;
    return length;
}

}  // namespace

PLATFORM_API HWND Auto_FindDeviceChild(HWND parent, int id, LPCWSTR className, LPCWSTR text)
{
    if (!plat::wm::IsRemote(parent))
        return Auto_FindChild(parent, id, className, text);
    DeviceRequest request;
    request.verb = DeviceVerb::FindChild;
    request.hwnd = parent;
    request.arg = id;
    // The flags keep null, which matches anything, apart from an empty string, which the text
    // field alone could not do.
    request.hasClass = className != nullptr;
    request.className = className ? className : u"";
    request.hasText = text != nullptr;
    request.text = text ? text : u"";
    uint64_t found = 0;
    if (!plat::wm::AskDevice(request, &found, nullptr))
        return nullptr;
    // The answer is a bare number, so it is used only if it names a window of the process that was
    // asked.
    return OfProcessAsked(found, parent);
}

PLATFORM_API AUTO_WINDOW_STATE Auto_GetDeviceState(HWND hwnd)
{
    if (!plat::wm::IsRemote(hwnd))
        return Auto_GetState(hwnd);
    uint64_t bits = 0;
    // When the process does not answer, every flag is false, the same as for a window that does
    // not exist.
    if (!Ask(DeviceVerb::State, hwnd, 0, &bits))
        return AUTO_WINDOW_STATE{};
    return AUTO_WINDOW_STATE{(bits & plat::wm::kStateExists) != 0, (bits & plat::wm::kStateVisible) != 0,
                             (bits & plat::wm::kStateEnabled) != 0, (bits & plat::wm::kStateActive) != 0,
                             (bits & plat::wm::kStateFocused) != 0, (bits & plat::wm::kStateChecked) != 0};
}

PLATFORM_API BOOL Auto_DeviceClick(HWND hwnd)
{
    if (!plat::wm::IsRemote(hwnd))
        return Auto_Click(hwnd);
    return AskInput(DeviceVerb::Click, hwnd, 0);
}

PLATFORM_API BOOL Auto_DeviceClickAt(HWND hwnd, POINT screen)
{
    if (!plat::wm::IsRemote(hwnd)) {
        // The local click goes by the screen point alone; hwnd only has to be a window and need
        // not lie under the point.
        if (!IsWindow(hwnd))
            return FALSE;
        Auto_ClickAt(screen);
        return TRUE;
    }
    int32_t packed = 0;
    // The point has to fit into the request's one 32-bit argument. One that does not fit fails
    // here, before anything is sent.
    if (!plat::automation::PackPoint(screen, &packed))
        return FALSE;
    return AskInput(DeviceVerb::ClickAt, hwnd, packed);
}

PLATFORM_API BOOL Auto_DeviceKeyPress(HWND hwnd, UINT vk)
{
    // Checked before the paths part, so local and remote windows accept the same keys.
    if (!IsKey(vk))
        return FALSE;
    if (plat::wm::IsRemote(hwnd))
        return AskInput(DeviceVerb::KeyPress, hwnd, int32_t(vk));
    if (!IsWindow(hwnd))
        return FALSE;
    Auto_KeyPress(vk);
    return TRUE;
}

PLATFORM_API BOOL Auto_DeviceTypeText(HWND hwnd, LPCWSTR text)
{
    if (!plat::wm::IsRemote(hwnd)) {
        if (!IsWindow(hwnd))
            return FALSE;
        Auto_TypeText(text);
        return TRUE;
    }
    // A view into the caller's text, which must stay unchanged until the last piece is sent. Null
    // counts as no text.
    std::u16string_view rest = text ? text : u"";
    // The body runs at least once, so an empty text still sends one request and the result still
    // tells whether the window's process took it.
    do {
        DeviceRequest request;
        request.verb = DeviceVerb::TypeText;
        request.hwnd = hwnd;
        request.hasText = true;
        size_t length = CutLength(rest);
        request.text.assign(rest.substr(0, length));
        rest.remove_prefix(length);
        uint64_t queued = 0;
        // Each piece is sent after the one before it was accepted, which keeps the text in order.
        // Pieces accepted before a failure stay queued, so FALSE can mean that part of the text
        // was typed.
        if (!plat::wm::AskDevice(request, &queued, nullptr) || !queued)
            return FALSE;
    } while (!rest.empty());
    return TRUE;
}

PLATFORM_API BOOL Auto_DeviceChooseSoftKeyCommand(HWND parent, int command)
{
    if (!plat::wm::IsRemote(parent))
        return Auto_ChooseSoftKeyCommand(parent, command);
    return AskInput(DeviceVerb::SoftKeyCommand, parent, command);
}

PLATFORM_API BOOL Auto_DevicePressTitleButton(HWND hwnd)
{
    if (plat::wm::IsRemote(hwnd))
        return AskInput(DeviceVerb::TitleButton, hwnd, 0);
    POINT centre{};
    // Auto_PressTitleButton takes no window, so this check is what ties the press to hwnd. The
    // centre is needed only to make the call.
    if (!plat::automation::TitleButtonFor(hwnd, &centre))
        return FALSE;
    return Auto_PressTitleButton();
}

PLATFORM_API std::vector<AUTO_LIST_ITEM> Auto_DeviceListGetItems(HWND list)
{
    if (!plat::wm::IsRemote(list))
        return Auto_ListGetItems(list);
    // The index travels as an int32_t, which sets this limit; in practice the count in the answers
    // ends the loop.
    return AskItems<AUTO_LIST_ITEM>(DeviceVerb::ListItem, list, size_t(INT32_MAX), plat::automation::DecodeListRow);
}

PLATFORM_API std::vector<AUTO_TOOLBAR_BUTTON> Auto_DeviceToolbarGetButtons(HWND toolbar)
{
    if (!plat::wm::IsRemote(toolbar))
        return Auto_ToolbarGetButtons(toolbar);
    return AskItems<AUTO_TOOLBAR_BUTTON>(DeviceVerb::ToolbarButton, toolbar, kDeviceToolbarLimit,
                                         plat::automation::DecodeToolbarButton);
}

PLATFORM_API BOOL Auto_DeviceListTapItem(HWND list, int index)
{
    if (!plat::wm::IsRemote(list))
        return Auto_ListTapItem(list, index);
    // The index is passed on unchecked; FALSE comes back if the other process queues nothing for
    // it.
    return AskInput(DeviceVerb::ListTap, list, index);
}

PLATFORM_API BOOL Auto_DeviceToolbarTap(HWND toolbar, int command)
{
    if (!plat::wm::IsRemote(toolbar))
        return Auto_ToolbarTap(toolbar, command);
    // The button is named by its command, not by its position as in a list tap.
    return AskInput(DeviceVerb::ToolbarTap, toolbar, command);
}

PLATFORM_API HWND Auto_GetDeviceActiveWindow(HWND any)
{
    if (!plat::wm::IsRemote(any))
        return plat::automation::ActiveWindowOfThread(any);
    uint64_t found = 0;
    if (!Ask(DeviceVerb::ActiveWindow, any, 0, &found))
        return nullptr;
    // Here too a window outside the asked process becomes null.
    return OfProcessAsked(found, any);
}

PLATFORM_API std::vector<AUTO_SOFTKEY> Auto_GetDeviceSoftKeys(HWND parent)
{
    if (!plat::wm::IsRemote(parent))
        return Auto_GetSoftKeys(parent);
    return AskItems<AUTO_SOFTKEY>(DeviceVerb::SoftKey, parent, kSoftKeyLimit, plat::automation::DecodeSoftKey);
}

PLATFORM_API BOOL Auto_DeviceTabTap(HWND tab, int index)
{
    if (!plat::wm::IsRemote(tab))
        return Auto_TabTap(tab, index);
    return AskInput(DeviceVerb::TabTap, tab, index);
}

PLATFORM_API BOOL Auto_DeviceComboChoose(HWND combo, int index)
{
    if (!plat::wm::IsRemote(combo))
        return Auto_ComboChoose(combo, index);
    // A row that is not there: the combo is left closed, as it was found.
    if (index < 0 || size_t(index) >= Auto_DeviceListGetItems(combo).size())
        return FALSE;
    // Two requests in a fixed order: the click drops the list, then the tap picks the row in it.
    // If the click is not queued, the tap is not sent.
    return AskInput(DeviceVerb::Click, combo, 0) && AskInput(DeviceVerb::DroppedListTap, combo, index) ? TRUE
                                                                                                        : FALSE;
}

PLATFORM_API BOOL Auto_DeviceListHoldItem(HWND list, int index)
{
    if (!plat::wm::IsRemote(list))
        return Auto_ListHoldItem(list, index);
    return AskInput(DeviceVerb::ListHold, list, index);
}
