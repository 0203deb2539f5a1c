#pragma once

#include <cstdint>
#include <string>

namespace fotomanta {

// Shows a message box modal for the whole application and gives the code of the button that
// closed it (1 OK, 2 Cancel). `flags` are the system's message-box flags: 0x0 OK alone, 0x1 OK
// and Cancel; 0x10 the error icon, 0x40 the information icon. OK is the default button; Esc and
// the close box answer Cancel where there is one, else OK. The box belongs to the active window
// (else the one active last), shows on its screen, and gives it and its focused control back
// their focus when it closes.
int MessageBox(const std::u16string& text, const std::u16string& caption, std::uint32_t flags);

}  // namespace fotomanta
