#include "platform/WindowsErrorCode.h"

#include <errno.h>

namespace fotomanta {

std::uint32_t WindowsErrorCode(int errnoValue) {
    switch (errnoValue) {
        case 0:
            return 0;
        case ENOENT:
            return 3;  // ERROR_PATH_NOT_FOUND: a level above is missing
        case ENOTDIR:
            return 3;  // a level above is a file, not a folder
        case EMFILE:
            return 4;  // ERROR_TOO_MANY_OPEN_FILES
        case ENFILE:
            return 4;
        case EACCES:
            return 5;  // ERROR_ACCESS_DENIED
        case EPERM:
            return 5;
        case EISDIR:
            return 5;  // Windows refuses to open a folder as a file with access denied
        case ENOMEM:
            return 8;  // ERROR_NOT_ENOUGH_MEMORY
        case EROFS:
            return 19;  // ERROR_WRITE_PROTECT
        case EBUSY:
            return 32;  // ERROR_SHARING_VIOLATION
        case ETXTBSY:
            return 32;
        case EWOULDBLOCK:
            return 32;  // a lock held by another program
        case ENOSPC:
            return 112;  // ERROR_DISK_FULL
        case EINVAL:
            return 123;  // ERROR_INVALID_NAME
        case EEXIST:
            return 183;  // ERROR_ALREADY_EXISTS
        case ENAMETOOLONG:
            return 206;  // ERROR_FILENAME_EXCED_RANGE
        case EIO:
            return 1117;  // ERROR_IO_DEVICE
        case ELOOP:
            return 1921;  // ERROR_CANT_RESOLVE_FILENAME
        case EDQUOT:
            return 1295;  // ERROR_DISK_QUOTA_EXCEEDED
        case EMLINK:
            return 1142;  // ERROR_TOO_MANY_LINKS
        default:
            return 31;  // ERROR_GEN_FAILURE
    }
}

}  // namespace fotomanta
