#include "platform/FileFaults.h"

#include <optional>

namespace fotomanta {
namespace {

// Everything runs on one thread, so plain globals do.
std::optional<FileFaults> g_faults;
int g_saves = 0;

}  // namespace

FileFaultScope::FileFaultScope(const FileFaults& faults) {
    g_faults = faults;
    g_saves = 0;
}

FileFaultScope::~FileFaultScope() {
    g_faults.reset();
}

const FileFaults* ActiveFileFaults() noexcept {
    return g_faults ? &*g_faults : nullptr;
}

int NextSaveOrdinal() noexcept {
    return g_faults ? ++g_saves : 0;
}

}  // namespace fotomanta
