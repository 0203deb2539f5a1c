#include "web/Address.h"

#include <gtest/gtest.h>
