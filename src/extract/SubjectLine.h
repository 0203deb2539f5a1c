#pragma once

#include <cstddef>
#include <string_view>

namespace fotomanta {

// Where one line of a UTF-8 subject ends under the newline convention ANY, where the next line begins,
// and where the line's last "jpg" ends.
struct SubjectLine {
    std::size_t end = 0;         // the first newline character at or after the scan's start, or the size
    std::size_t next = 0;        // just past that newline character, or the size
    std::size_t lastJpgEnd = 0;  // just past the last "jpg" that lies wholly in [from, end); 0 when none
};

// Scans the line that holds byte offset from (a character boundary) of a valid UTF-8 subject, from there on.
SubjectLine ScanLine(std::string_view subject, std::size_t from);

}  // namespace fotomanta
