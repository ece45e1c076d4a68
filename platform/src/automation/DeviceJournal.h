// The device's modal journal and answer queue, kept in the run database so
// every process of the device writes to and answers from the same ones. On a
// device without a run database these calls do nothing and find nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/automation.h"

namespace plat::automation {

// Appends one ended modal window to the device's journal.
void RecordDeviceEvent(const AUTO_MODAL_EVENT &event);
// Every process's events since the last clear, in the order they were
// written; rows another process wrote that make no sense are left out.
std::vector<AUTO_MODAL_EVENT> ReadDeviceEvents();
void ClearDeviceEvents();

// Appends an answer for the next modal window whose caption equals `match`
// or whose text contains it; false when the device has no run database.
bool QueueDeviceAnswer(std::u16string_view match, int button);
void ClearDeviceAnswers();
// Takes the oldest queued answer matching the window off the queue. Two
// processes asking at once never take the same answer.
bool TakeDeviceAnswer(std::u16string_view caption, std::u16string_view text, int *button);

// The device's queue of menu answers: label paths for the next popup menus,
// taken in order, each by one process once.
bool QueueDeviceMenuAnswer(std::u16string_view path);
bool TakeDeviceMenuAnswer(std::u16string *path);

}  // namespace plat::automation
