#pragma once

#include <cstdint>
#include <string>

#include "extract/ImageLinkList.h"
#include "web/HttpClient.h"

namespace fotomanta {

// What a download run uses of the window that starts it; the main window and the command line
// each implement it.
class RunWindow {
public:
    virtual ~RunWindow() = default;

    // The current text of the address field (Edit1).
    virtual std::u16string AddressText() = 0;
    // The current text of the save folder field (Edit2).
    virtual std::u16string SaveFolderText() = 0;
    // The image link list (ListBox1).
    virtual ImageLinkList& LinkList() = 0;
    // Sets the progress position; the bar limits it to its range.
    virtual void SetProgressPosition(std::int32_t position) = 0;
    // The progress position as the bar holds it, after its limiting.
    virtual std::int32_t ProgressPosition() = 0;
    // Sets the progress maximum.
    virtual void SetProgressMax(std::int32_t max) = 0;
    // Moves the keyboard focus to the address field.
    virtual void FocusAddress() = 0;
    // Shows a modal message box and gives the code of the button pressed (1 OK, 2 Cancel).
    virtual int MessageBox(const std::u16string& text, const std::u16string& caption,
                           std::uint32_t flags) = 0;
    // The window's native handle, as owner of the file manager started at the end; may be null.
    virtual void* OwnerHandle() = 0;
    // The window's one HTTP client.
    virtual HttpClient& Http() = 0;

protected:
    RunWindow() = default;
    RunWindow(const RunWindow&) = default;
    RunWindow& operator=(const RunWindow&) = default;
};

}  // namespace fotomanta
