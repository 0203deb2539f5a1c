#include "web/HeaderFolding.h"

namespace fotomanta {

// Placeholder until folding is built: the line goes out whole.
std::string FoldHeaderLine(std::string_view line) { return std::string(line); }

}  // namespace fotomanta
