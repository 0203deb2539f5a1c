#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <string>

// These tests are GoogleTest programs: QTest is not running, so its QTRY_, QVERIFY and QCOMPARE
// macros only `return` from the test when they fail, and the test passes. They are taken away
// here; the waits below fail the test instead, saying what was awaited.
#undef QVERIFY
#undef QVERIFY2
#undef QCOMPARE
#undef QTRY_VERIFY
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY2
#undef QTRY_VERIFY2_WITH_TIMEOUT
#undef QTRY_COMPARE
#undef QTRY_COMPARE_WITH_TIMEOUT
#pragma GCC poison QTRY_VERIFY QTRY_VERIFY_WITH_TIMEOUT QTRY_VERIFY2 QTRY_VERIFY2_WITH_TIMEOUT
#pragma GCC poison QTRY_COMPARE QTRY_COMPARE_WITH_TIMEOUT

namespace fotomanta::test {

// How long a wait for a step inside the window lasts.
constexpr int kWindowStepMs = 5'000;

// Handles events until `value()` equals `expected`, for up to `timeoutMs`; the failure names the
// awaited expression `text` and shows its last value beside the expected one. Called through
// ASSERT_PRED_FORMAT4, whose texts of the arguments it does not use.
template <typename Value, typename Expected>
::testing::AssertionResult EventuallyEqual(const char*, const char*, const char*, const char*,
                                           const char* text, const Value& value, const Expected& expected,
                                           int timeoutMs) {
    if (QTest::qWaitFor([&] { return value() == expected; }, timeoutMs))
        return ::testing::AssertionSuccess();
    const auto last = value();
    if (last == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "waited " << timeoutMs << " ms for " << text << " to be " << ::testing::PrintToString(expected)
           << "; it is still " << ::testing::PrintToString(last);
}

}  // namespace fotomanta::test

// Fails the test unless `condition` holds within `timeoutMs`, events being handled meanwhile.
#define ASSERT_EVENTUALLY_TRUE(condition, timeoutMs)                                                        \
    ASSERT_PRED_FORMAT4(                                                                                    \
        ::fotomanta::test::EventuallyEqual, #condition, [&] { return static_cast<bool>(condition); }, true, \
        (timeoutMs))

// Fails the test unless `actual` equals `expected` within `timeoutMs`, showing both values if not.
#define ASSERT_EVENTUALLY_EQ(actual, expected, timeoutMs) \
    ASSERT_PRED_FORMAT4(                                  \
        ::fotomanta::test::EventuallyEqual, #actual, [&] { return (actual); }, (expected), (timeoutMs))
