#pragma once

#include <exception>
#include <string>

namespace fotomanta {

// A failure that ends the current operation; its message is shown to the user as it stands.
class Error : public std::exception {
public:
    explicit Error(std::u16string message);

    // The message in UTF-16, as the failure display shows it.
    const std::u16string& Message() const noexcept { return m_message; }
    // The message in UTF-8.
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    std::u16string m_message;
    std::string m_utf8;
};

}  // namespace fotomanta
