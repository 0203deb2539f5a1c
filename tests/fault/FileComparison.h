#pragma once

#include <gtest/gtest.h>

#include "support/FolderFiles.h"

namespace fotomanta::test {

// Whether two folders' files match byte for byte; on a mismatch names the first file that
// differs, with both sizes and the first differing offset, instead of printing the bytes.
::testing::AssertionResult SameFiles(const Files& expected, const Files& actual);

}  // namespace fotomanta::test
