// Entry point of every test binary: a temporary home first, then the Qt
// application object (widgets run offscreen), then the tests, each in an
// empty home.

#include "TestEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Empties the home before every case but the first, so that a case finds
// what it would find in a process of its own, not another case's files.
class FreshHomeForEachCase : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (m_started)
            TestEnvironment::resetHome();
        m_started = true;
    }

    bool m_started = false;
};

} // namespace

int main(int argc, char** argv)
{
    TestEnvironment::setUp();
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeForEachCase);
        result = RUN_ALL_TESTS();
    }
    TestEnvironment::tearDown();
    return result;
}
