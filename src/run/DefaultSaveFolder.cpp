#include "run/DefaultSaveFolder.h"

#include "platform/CurrentDirectory.h"

namespace fotomanta {
namespace {

bool IsDriveLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

std::u16string WithoutDriveRootSeparator(std::u16string_view path) {
    // Only a real drive root: cutting the third character of any three-character path would turn
    // a folder such as "/ab" into "/a".
    if (path.size() == 3 && IsDriveLetter(path[0]) && path[1] == u':' && path[2] == u'\\') {
        return std::u16string(path.substr(0, 2));
    }
    return std::u16string(path);
}

std::u16string DefaultSaveFolder() {
    return WithoutDriveRootSeparator(CurrentDirectory());
}

}  // namespace fotomanta
