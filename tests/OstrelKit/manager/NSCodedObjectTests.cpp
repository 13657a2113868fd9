/*
 * Stores hand-built keyed archives in the shared defaults and reads them back with
 * nsCodedObjectForKey. The helper functions produce the bytes, the fixture puts them under a key,
 * and each test asks for a class and looks at the pointer it gets. An object comes back only if
 * the root of the archive is of the requested class or of one derived from it; the other cases
 * tried here give null.
 */
#include <gtest/gtest.h>

#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/manager/ArchivedDefaults.h"
#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "OstrelKit/schedules/SingleWindowSchedule.h"
#include "OstrelKit/schedules/Window.h"
#include "platform/archive/TestArchiveWriter.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using platform::Data;
using platform::Date;
using platform::archive_testing::TestArchive;

// Seconds since the reference date. The archived windows run for an hour, from 700000000 to
// 700003600.
constexpr double kStart = 700000000.0;

// The dates are objects of their own that the window refers to by uid. The caller still has to
// finish the archive, with the returned reference as its root or as part of another object.
TestArchive::Ref archivedWindow(TestArchive& archive, const char* className) {
    return archive.object(className, {{"startDate", TestArchive::uid(archive.date(kStart))},
                                      {"endDate", TestArchive::uid(archive.date(kStart + 3600))}});
}

Data windowArchive(const char* className) {
    TestArchive archive;
    return archive.finish(archivedWindow(archive, className));
}

Data singleScheduleArchive() {
    TestArchive archive;
    // The window goes in first, since the schedule needs its reference, and a reference has
    // meaning only within the same archive.
    const auto window = archivedWindow(archive, "OstrelKit.Window");
    return archive.finish(archive.object("OstrelKit_watchOS.SingleWindowSchedule",
                                         {{"window", TestArchive::uid(window)}}));
}

class NSCodedObjectTest : public ::testing::Test {
  protected:
    // Must stay above defaults_: members are initialised in declaration order, so the temporary
    // data home is in place before the shared defaults are opened.
    platform::testing::ScopedDataHome home_;
    std::shared_ptr<platform::UserDefaults> defaults_ = sharedUserDefaults();

    void store(const Data& bytes, const std::string& key) {
        defaults_->set(platform::PropertyListValue(bytes), key);
    }
};

TEST_F(NSCodedObjectTest, ReadsTheRequestedClassOrASubclass) {
    store(windowArchive("Ostrel.Window"), "window");
    store(singleScheduleArchive(), "schedule");

    auto window = nsCodedObjectForKey<Window>(*defaults_, "window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->startDate(), Date(kStart));
    EXPECT_EQ(window->endDate(), Date(kStart + 3600));

    auto single = nsCodedObjectForKey<SingleWindowSchedule>(*defaults_, "schedule");
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->window()->startDate(), Date(kStart));
    // WindowSchedule is the base class here, so a stored single schedule satisfies the request.
    EXPECT_NE(nsCodedObjectForKey<WindowSchedule>(*defaults_, "schedule"), nullptr);
}

TEST_F(NSCodedObjectTest, ARootOfAnotherRegisteredClassIsAbsent) {
    store(windowArchive("OstrelKit.Window"), "window");
    store(singleScheduleArchive(), "schedule");
    EXPECT_EQ(nsCodedObjectForKey<SingleWindowSchedule>(*defaults_, "window"), nullptr);
    EXPECT_EQ(nsCodedObjectForKey<WindowSchedule>(*defaults_, "window"), nullptr);
    EXPECT_EQ(nsCodedObjectForKey<Window>(*defaults_, "schedule"), nullptr);
    EXPECT_EQ(nsCodedObjectForKey<RepeatingWindowSchedule>(*defaults_, "schedule"), nullptr);
}

TEST_F(NSCodedObjectTest, WhatDoesNotUnarchiveIsAbsentAndStaysStored) {
    const Data notAnArchive = Data::fromString("bplist00 but nothing after it");
    const Data unknownClass = windowArchive("SomeOtherApp.Window");
    store(notAnArchive, "garbage");
    store(unknownClass, "unknown");
    // The text equals a registered class name but is stored as a string, not as data, so there is
    // no archive to read.
    defaults_->set(platform::PropertyListValue("OstrelKit.Window"), "text");
    for (const char* key : {"missing", "garbage", "unknown", "text"}) {
        EXPECT_EQ(nsCodedObjectForKey<Window>(*defaults_, key), nullptr) << key;
    }
    // A failed read must not erase or rewrite the value, whichever way it failed.
    EXPECT_EQ(defaults_->data("garbage"), notAnArchive);
    EXPECT_EQ(defaults_->data("unknown"), unknownClass);
    EXPECT_EQ(defaults_->string("text"), "OstrelKit.Window");
}

}  // namespace
}  // namespace ostrel
