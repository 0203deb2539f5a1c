#pragma once

#include <functional>
#include <string>

#include "platform/LocalTime.h"
#include "run/RunWindow.h"

namespace fotomanta {

// What the front end may change about a run.
struct RunOptions {
    // The clock that gives the run folder its time stamp.
    std::function<TimeOfDay()> localTime = LocalTime;
    // Ends the run once the image link list is filled: no folder, no picture, no question.
    bool stopAfterExtraction = false;
};

// How a run ended, when it did not fail.
struct RunResult {
    enum class End { Reminder, Extracted, Completed };
    End end = End::Reminder;
    // The run folder that the run created (Completed only).
    std::u16string runFolder;
};

// The download run of one press of the start button: fetches the item page, fills the image
// link list, creates the run folder, saves each picture as n.jpg, moves the progress bar and asks
// whether to open the save folder. Catches nothing: a failure leaves the run where it arises.
RunResult Button1Click(RunWindow& window, const RunOptions& options = {});

}  // namespace fotomanta
