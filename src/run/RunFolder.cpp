#include "run/RunFolder.h"

#include <cstdint>

#include "platform/CreateDirectory.h"
#include "platform/InOutError.h"
#include "run/TimeStamp.h"

namespace fotomanta {
namespace {

constexpr std::u16string_view kRunFolderPrefix = u"主图";

}  // namespace

// Missing folders above it are not made, and an existing one is a failure, so a run never mixes
// its pictures with another's.
std::u16string CreateRunFolder(const std::u16string& saveFolder,
                               const std::function<TimeOfDay()>& localTime) {
    const std::u16string stamp = FormatTimeStamp(localTime());
    const std::u16string runFolder = PathInFolder(saveFolder, std::u16string(kRunFolderPrefix) + stamp);
    if (const std::uint32_t refusal = CreateDirectory(runFolder); refusal != 0)
        throw InOutError(refusal, runFolder);
    return runFolder;
}

std::u16string PathInFolder(const std::u16string& folder, std::u16string_view name) {
    std::u16string path;
    path.reserve(folder.size() + kPathSeparator.size() + name.size());
    path.append(folder).append(kPathSeparator).append(name);
    return path;
}

}  // namespace fotomanta
