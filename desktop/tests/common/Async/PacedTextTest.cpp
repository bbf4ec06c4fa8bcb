#include "common/Async/PacedText.h"

#include "qtsupport/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace wrenhold::desktop {
namespace {

using namespace std::chrono_literals;
using wrenhold::testing::ProcessEventsUntil;

struct HandOver {
    std::string Text;
    std::chrono::steady_clock::time_point At;
};

class PacedTextTest : public ::testing::Test {
protected:
    PacedText paced{[this](std::string gathered) {
        handOvers.push_back({std::move(gathered), std::chrono::steady_clock::now()});
    }};
    std::vector<HandOver> handOvers;

    static void Settle() { ProcessEventsUntil([] { return false; }, 100ms); }
};

TEST_F(PacedTextTest, PiecesThatArriveTogetherAreHandedOverOnceAndInOrder) {
    std::thread writer([write = paced.MakeWriter()] {
        for (int i = 0; i < 1000; ++i) write(std::to_string(i) + ",");
    });
    writer.join();
    std::string expected;
    for (int i = 0; i < 1000; ++i) expected += std::to_string(i) + ",";

    ASSERT_TRUE(ProcessEventsUntil([&] { return !handOvers.empty(); }));
    Settle();
    ASSERT_EQ(handOvers.size(), 1u);
    EXPECT_EQ(handOvers[0].Text, expected);
}

TEST_F(PacedTextTest, TheFirstPieceGoesAtOnceAndLaterOnesWithinTheNextFrameWithoutAnotherPiece) {
    const PacedText::Writer write = paced.MakeWriter();
    write("a");
    ASSERT_TRUE(ProcessEventsUntil([&] { return handOvers.size() == 1; }));
    write("b");
    write("c");
    // Nothing more arrives: the frame's end alone hands the rest over.
    ASSERT_TRUE(ProcessEventsUntil([&] { return handOvers.size() == 2; }, 2s));
    EXPECT_EQ(handOvers[1].Text, "bc");
    EXPECT_GE(handOvers[1].At - handOvers[0].At, PacedText::Frame);
}

TEST_F(PacedTextTest, FlushHandsOverAtOnceAndDiscardDrops) {
    const PacedText::Writer write = paced.MakeWriter();
    write("kept");
    paced.Flush();
    ASSERT_EQ(handOvers.size(), 1u);
    EXPECT_EQ(handOvers[0].Text, "kept");
    write("dropped");
    paced.Discard();
    Settle();
    EXPECT_EQ(handOvers.size(), 1u);
    write("again");
    ASSERT_TRUE(ProcessEventsUntil([&] { return handOvers.size() == 2; }));
    EXPECT_EQ(handOvers[1].Text, "again");
}

TEST(PacedTextLifetimeTest, AWriterThatOutlivesItsTargetDropsItsPieces) {
    int handedOver = 0;
    PacedText::Writer write;
    {
        PacedText paced([&](const std::string&) { ++handedOver; });
        write = paced.MakeWriter();
        write("posted but never taken");
    }
    write("after the end");
    ProcessEventsUntil([] { return false; }, 100ms);
    EXPECT_EQ(handedOver, 0);
}

}  // namespace
}  // namespace wrenhold::desktop
