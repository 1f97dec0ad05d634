// A shared image that one thread is loading is handed to a second asker only when complete;
// a last release that lands while the upkeep scans is freed by the next upkeep.
#include "tests/app/AppTestSupport.h"

#include "display/DDImage.h"
#include "graphics/SharedImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The load lasts until a second asker has asked and had its answer, which it must not have
// before the load ends: one that does not wait ends the load at once, unfinished as it finds it;
// one that waits holds the load to the bound.
struct SlowLoadApp : quortest::TestApp {
    std::atomic<bool> mLoadStarted{false};
    std::atomic<bool> mLoadFinished{false};
    std::atomic<bool> mSecondAsking{false};
    std::atomic<bool> mSecondAnswered{false};
    std::atomic<int> mLoads{0};
    Quor::DDImage* LoadImageFile(const std::string&, bool) override
    {
        ++mLoads;
        mLoadStarted = true;
        while (!mSecondAsking)
            std::this_thread::yield();
        const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (!mSecondAnswered && std::chrono::steady_clock::now() < bound)
            std::this_thread::yield();
        mLoadFinished = true;
        return nullptr; // a file that cannot be decoded: the entry keeps no image
    }
};

// Every picture holds a handle of its own, which it lets go when it is freed.
struct HoldingImage : Quor::DDImage {
    HoldingImage() : Quor::DDImage(nullptr) {}
    Quor::SharedImageHandle mHeld;
};

struct HoldingApp : quortest::TestApp {
    Quor::DDImage* LoadImageFile(const std::string&, bool) override { return new HoldingImage(); }
};

} // namespace

TEST(SharedImages, ASecondAskerWaitsForTheLoadInProgress)
{
    SlowLoadApp app;
    std::thread loader([&] { Quor::SharedImageHandle handle = app.GetSharedImage("slow.png"); });
    while (!app.mLoadStarted)
        std::this_thread::yield();
    bool created = true;
    app.mSecondAsking = true;
    Quor::SharedImageHandle second = app.GetSharedImage("SLOW.PNG", "", &created);
    const bool finished = app.mLoadFinished;
    app.mSecondAnswered = true;
    EXPECT_TRUE(finished); // not handed out half-made
    EXPECT_FALSE(created);
    loader.join();
    EXPECT_EQ(app.mLoads, 1);
    EXPECT_EQ(second.GetImage(), nullptr);
}

TEST(SharedImages, ALastReleaseDuringTheScanIsFreedAtTheNextUpkeep)
{
    HoldingApp app;
    {
        Quor::SharedImageHandle a = app.GetSharedImage("a.png");
        Quor::SharedImageHandle b = app.GetSharedImage("b.png");
        // "b" holds the only other handle on "a"; "a" comes first in the scan.
        static_cast<HoldingImage*>(b.GetImage())->mHeld = a;
    }
    // The scan passes "a" while it is still held, then frees "b", which lets "a" go.
    app.CleanSharedImages();
    EXPECT_EQ(app.mSharedImageMap.size(), 1u);
    EXPECT_TRUE(app.mCleanSharedImages);
    app.CleanSharedImages();
    EXPECT_TRUE(app.mSharedImageMap.empty());
}
