// The two native callbacks and how their globals reach the engine's thread.
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/NativeCallbacks.hpp"
#include "tests/support/log_capture.hpp"

namespace {

class Callbacks : public ::testing::Test {
protected:
    void SetUp() override {
        ScalePixels = 100.0f;
        IsScaleWithAnimation = false;
        isShareDoen = false;
    }
};

struct ScaleCase {
    const char* text;
    int n;              // the parsed integer
    float scalePixels;  // n + 1
};

TEST_F(Callbacks, ScaleMyViewParsesTheTextAndRaisesTheFlag) {
    const ScaleCase cases[] = {
        {"89", 89, 90.0f},
        {"-91", -91, -90.0f},
        {"", 0, 1.0f},
        {"  +7x", 7, 8.0f},
        {"\t\n 12", 12, 13.0f},
        {"abc", 0, 1.0f},
        {"+", 0, 1.0f},
        {"- 5", 0, 1.0f},
        {"3.9", 3, 4.0f},
        {"007", 7, 8.0f},
        {"2147483647", INT_MAX, 2147483648.0f},
        {"-2147483648", INT_MIN, -2147483647.0f},
        // Beyond the 32-bit range the value saturates instead of wrapping round.
        {"99999999999", INT_MAX, 2147483648.0f},
        {"-99999999999999999999999", INT_MIN, -2147483647.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(parseCallbackInteger(c.text), c.n);
        LogCapture log;
        IsScaleWithAnimation = false;
        nativeScaleMyView(c.text);
        EXPECT_EQ(ScalePixels.load(), c.scalePixels);
        EXPECT_TRUE(IsScaleWithAnimation.load());
        EXPECT_TRUE(log.has("bridge", std::to_string(c.n) + " View Scale"));
    }
}

TEST_F(Callbacks, APendingRequestIsTakenOnceAndANewScreenTakesTheCurrentHeight) {
    EXPECT_FALSE(takeViewScaleRequest().has_value());
    nativeScaleMyView("49");
    auto taken = takeViewScaleRequest();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(*taken, 50.0f);
    EXPECT_FALSE(takeViewScaleRequest().has_value());

    nativeScaleMyView("-61");
    EXPECT_EQ(takeViewScaleForNewScreen(), -60.0f);
    EXPECT_FALSE(IsScaleWithAnimation.load());
    EXPECT_EQ(takeViewScaleForNewScreen(), -60.0f);  // the height stays for later screens
}

TEST_F(Callbacks, ShareDoneStaysUntilTaken) {
    LogCapture log;
    EXPECT_FALSE(takeShareDone());
    nativeSaveShareCallback();  // no share pending: the flag waits for the next one
    EXPECT_TRUE(log.has("bridge", "Sharing Done"));
    EXPECT_TRUE(isShareDoen.load());
    EXPECT_TRUE(takeShareDone());
    EXPECT_FALSE(takeShareDone());
}

// A plain thread stands in for the platform's thread; the JVM tests run the same race against a
// Java thread. Both are meant to run under ThreadSanitizer too (see README, "Sanitizer builds").
TEST_F(Callbacks, RequestsFromAnotherThreadArePublishedWithTheirHeight) {
    constexpr int kRequests = 20000;
    std::thread platform([] {
        char text[16];
        for (int i = 1; i <= kRequests; ++i) {
            std::snprintf(text, sizeof text, "%d", i);
            nativeScaleMyView(text);
        }
        nativeSaveShareCallback();
    });
    std::vector<float> taken;
    bool shareSeen = false;
    while (!shareSeen) {
        if (auto h = takeViewScaleRequest()) taken.push_back(*h);
        shareSeen = takeShareDone();
    }
    platform.join();
    if (auto h = takeViewScaleRequest()) taken.push_back(*h);

    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back(), float(kRequests + 1));
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_GE(taken[i], 2.0f);
        if (i > 0) {
            EXPECT_GE(taken[i], taken[i - 1]);
        }
    }
}

}  // namespace
