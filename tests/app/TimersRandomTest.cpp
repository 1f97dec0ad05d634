// Random numbers, the profiler report and the performance timer.
#include "app/MTRand.h"
#include "app/PerfTimer.h"
#include "app/Profiler.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <thread>

using namespace Quor;

TEST(Random, StandardSequenceWithTopBitCleared)
{
    for (uint32_t seed : {1u, 5489u, 123456789u, 0xFFFFFFFFu}) {
        std::mt19937 reference(seed);
        SRand(seed);
        for (int i = 0; i < 2000; ++i) // crosses the 624-word regeneration several times
            ASSERT_EQ(Rand(), static_cast<int>(reference() & 0x7FFFFFFFu)) << seed << " #" << i;
    }
    RandomGenerator fresh; // as built: seeded with 4357
    SRand(0);
    RandomGenerator seeded;
    seeded.Seed(4357);
    for (int i = 0; i < 10; ++i) {
        int a = fresh.Next();
        EXPECT_EQ(a, Rand());
        EXPECT_EQ(a, seeded.Next());
    }
}

namespace {
// Parses "name (calls calls, %share time): time (avg avg, longest longest)".
struct Line {
    char name[64];
    int calls;
    double share, time, avg, longest;
};
bool ParseLine(const std::string& text, const char* name, Line* line)
{
    size_t at = text.find(std::string("\n") + name + " (");
    if (at == std::string::npos)
        return false;
    return std::sscanf(text.c_str() + at + 1, "%63s (%d calls, %%%lf time): %lf (%lf avg, %lf longest)",
                       line->name, &line->calls, &line->share, &line->time, &line->avg,
                       &line->longest) == 6;
}
} // namespace

TEST(Profiler, FoldsSamplesIntoEntries)
{
    Profiler::Start();
    EXPECT_TRUE(Profiler::IsRunning());
    uint64_t t = plat::ReadTimeStamp();
    const uint64_t ms = static_cast<uint64_t>(GetCPUSpeed()) / 1000; // ticks in a millisecond
    // Nested calls of one name: two calls, one duration from outer start to outer end.
    Profiler::AddSample("Draw", true, t);
    Profiler::AddSample("draw", true, t + 100 * ms);
    Profiler::AddSample("DRAW", false, t + 200 * ms);
    Profiler::AddSample("Draw", false, t + 1000 * ms);
    // Two separate calls: the longest is the larger one.
    Profiler::AddSample("Update", true, t);
    Profiler::AddSample("Update", false, t + 300 * ms);
    Profiler::AddSample("Update", true, t + 400 * ms);
    Profiler::AddSample("Update", false, t + 500 * ms);
    Profiler::AddSample("Nobody", false, t + 5 * ms); // no entry: nothing happens
    Profiler::Stop();
    EXPECT_FALSE(Profiler::IsRunning());

    std::string report = Profiler::GetResults();
    double total = 0;
    ASSERT_EQ(std::sscanf(report.c_str(), "Total Time: %lf\n", &total), 1) << report;
    EXPECT_EQ(report.find("Nobody"), std::string::npos);
    Line draw, update;
    ASSERT_TRUE(ParseLine(report, "Draw", &draw)) << report;
    ASSERT_TRUE(ParseLine(report, "Update", &update)) << report;
    EXPECT_LT(report.find("Draw"), report.find("Update"));
    EXPECT_EQ(draw.calls, 2);
    EXPECT_EQ(update.calls, 2);
    EXPECT_NEAR(draw.time, 1000, 0.01);
    EXPECT_NEAR(draw.longest, 1000, 0.01);
    EXPECT_NEAR(draw.avg, 500, 0.01);
    EXPECT_NEAR(update.time, 400, 0.01);
    EXPECT_NEAR(update.longest, 300, 0.01);
    EXPECT_NEAR(update.avg, 200, 0.01);
    EXPECT_NEAR(draw.share / (draw.time / total * 100.0), 1.0, 0.01); // total printed rounded

    // A new run starts empty; samples outside a run are ignored.
    Profiler::AddSample("Late", true, t);
    Profiler::Start();
    Profiler::Stop();
    report = Profiler::GetResults();
    ASSERT_EQ(std::sscanf(report.c_str(), "Total Time: %lf\n", &total), 1);
    EXPECT_EQ(report, std::string(report.substr(0, report.find('\n') + 1)));
    EXPECT_GE(total, 0.0);
}

namespace {

// Returns once the platform's clock shows the milliseconds gone, however busy the machine.
void WaitForTheClock(double milliseconds)
{
    const int64_t start = plat::GetPerfCounter();
    while (double(plat::GetPerfCounter() - start) * 1000.0 / double(plat::GetPerfFrequency()) < milliseconds)
        std::this_thread::yield();
}

} // namespace

TEST(PerfTimer, StartStopAndRunningReads)
{
    PerfTimer timer;
    timer.Stop(); // not started: nothing changes
    EXPECT_EQ(timer.GetDuration(), 0.0);
    timer.Start();
    WaitForTheClock(5);
    double first = timer.GetDuration();
    EXPECT_GE(first, 5.0);
    EXPECT_TRUE(timer.mRunning);
    WaitForTheClock(2);
    timer.Stop();
    double stopped = timer.GetDuration();
    EXPECT_GT(stopped, first);
    WaitForTheClock(2);
    EXPECT_EQ(timer.GetDuration(), stopped);
    EXPECT_GT(GetCPUSpeed(), 1);
}
