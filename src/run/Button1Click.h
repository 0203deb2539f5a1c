#pragma once

#include <functional>
#include <string>

#include "platform/LocalTime.h"
#include "platform/OpenFolder.h"
#include "run/RunWindow.h"

namespace fotomanta {

// Starts the file manager on a folder for the window `owner`; whether it starts is the opener's
// business, the run does not look.
using FolderOpener = std::function<void(void* owner, const std::u16string& folder)>;

// What the front end may change about a run.
struct RunOptions {
    // The clock that gives the run folder its time stamp.
    std::function<TimeOfDay()> localTime = LocalTime;
    // Opens the save folder after the completion question is answered OK: the desktop's file manager.
    FolderOpener openFolder = [](void* owner, const std::u16string& folder) { OpenFolder(owner, folder); };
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
