#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// A request header line ("Name: value", no line end) folded onto continuation lines when it is
// longer than 1024 characters; the pieces are joined by CR LF and each continuation begins with one space.
std::string FoldHeaderLine(std::string_view line);

}  // namespace fotomanta
