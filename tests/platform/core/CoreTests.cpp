/*
 * Checks dates and the replaceable clock, byte buffers and their Base64 text, errors, and the
 * fatal exit. The clock test swaps the time that Date::now() reports for as long as its clock
 * object lives. The error test shares one object between threads, and the last test expects its
 * process to die.
 */
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Data.h"
#include "platform/core/Date.h"
#include "platform/core/Error.h"
#include "platform/core/FatalError.h"
#include "platform/testing/FakeClock.h"

namespace platform {
namespace {

TEST(DateTest, ReferenceDateAndConstants) {
    EXPECT_EQ(Date(0).timeIntervalSince1970(), 978307200.0);
    EXPECT_EQ(Date(0).description(), "2001-01-01 00:00:00 +0000");
    EXPECT_EQ(Date::distantPast().timeIntervalSinceReferenceDate(), -63114076800.0);
    EXPECT_EQ(Date::distantFuture().description(), "4001-01-01 00:00:00 +0000");
    EXPECT_LT(Date(1), Date(2));
}

TEST(DateTest, FakeClockOverridesNowAndRestores) {
    {
        // The braces end the clock's life before the last check. Time stands at 1000 until advance
        // moves it to 1060, far below the bound used afterwards, so a clock left in place would
        // fail there.
        testing::FakeClock clock(Date(1000));
        EXPECT_EQ(Date::now(), Date(1000));
        clock.advance(60);
        EXPECT_EQ(Date::now(), Date(1060));
    }
    EXPECT_GT(Date::now(), Date(800000000));  // some time after 2026
}

TEST(DataTest, Base64RoundTripsAndRejectsBadText) {
    struct Case {
        std::string text;
        std::string base64;
    };
    for (const auto& c : std::vector<Case>{
             {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}}) {
        EXPECT_EQ(Data::fromString(c.text).base64EncodedString(), c.base64);
        Data back;
        ASSERT_TRUE(Data::fromBase64(c.base64, back)) << c.base64;
        EXPECT_EQ(back, Data::fromString(c.text));
    }
    Data ignored;
    // In order: one "=" too few, a lone symbol holding 6 of a byte's 8 bits, a character outside
    // the alphabet, padding first, data after padding.
    for (const char* bad : {"Zg=", "Z===", "Zm9v!A==", "=Zm9", "Zg==Zg=="}) {
        EXPECT_FALSE(Data::fromBase64(bad, ignored)) << bad;
    }
}

TEST(NSErrorTest, DefaultLocalizedDescriptionNamesDomainAndCode) {
    NSError error("D", 4);
    EXPECT_EQ(error.localizedDescription(),
              "The operation couldn\u2019t be completed. (D error 4.)");
    EXPECT_EQ(NSError("D", 4, "Custom").localizedDescription(), "Custom");
}

TEST(ErrorTest, WhatIsOneTextThatThreadsSharingTheErrorMayRead) {
    const NSError error("D", 4, "Custom");
    const std::string expected = "NSError.Error Domain=D Code=4 \"Custom\"";
    constexpr int kThreads = 8;
    // Holds the threads until all have started, so that their first calls of what() can overlap.
    std::latch start(kThreads);
    std::vector<const char*> seen(kThreads);
    std::vector<std::thread> readers;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it. Each thread writes only its own
        // element, so the vector needs no lock, and join comes before the reads.
        readers.emplace_back([&, t] {
            start.arrive_and_wait();
            seen[t] = error.what();
        });
    }
    for (auto& reader : readers) reader.join();
    for (const char* text : seen) {
        EXPECT_EQ(text, seen.front());  // one buffer, never rewritten
        EXPECT_EQ(text, expected);
    }
    // A copy has its own text of the same value.
    const NSError copy = error;
    EXPECT_NE(copy.what(), error.what());
    EXPECT_STREQ(copy.what(), error.what());
}

TEST(FatalErrorDeathTest, ReportsMessageFileAndLine) {
    // The pattern is searched for in the child's stderr; the file appears there without folder or
    // extension.
    EXPECT_DEATH(fatalError("boom", "src/Window.cpp", 42),
                 "Fatal error: boom: file Window, line 42");
}

}  // namespace
}  // namespace platform
