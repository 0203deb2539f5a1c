#pragma once

#include <ostream>
#include <string>

namespace fotomanta {

// Writes "fotomanta-cli: LINE" to `err` in one piece.
void Say(std::ostream& err, const std::string& line);

// Refuses a command line: the mistake, its hint when there is one, `usage` and where to read more;
// gives the exit code of a usage mistake.
int RefuseArguments(std::ostream& err, const std::string& mistake, const std::string& hint,
                    const std::string& usage);

// Hands the results over; a disk that is full or a reader that went away is a failure. Gives the
// exit code.
int Deliver(std::ostream& out, std::ostream& err, const std::string& text);

}  // namespace fotomanta
