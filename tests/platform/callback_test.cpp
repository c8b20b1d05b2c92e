// The in-place callback that tween completions are kept in.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "platform/Callback.h"

namespace {

using engine::Callback;

// The use count shows how many copies of the captures exist: one for the local pointer, plus one
// for each live capture.
TEST(Callback, KeepsItsCapturesAliveThroughMovesAndDestroysThemOnce) {
    auto counter = std::make_shared<int>(0);
    {
        Callback first([counter] { ++*counter; });
        EXPECT_EQ(counter.use_count(), 2);
        Callback second(std::move(first));
        EXPECT_FALSE(first);
        ASSERT_TRUE(second);
        second();
        Callback third;
        third = std::move(second);
        third();
        EXPECT_EQ(*counter, 2);
        EXPECT_EQ(counter.use_count(), 2) << "a move leaves one copy of the captures";
        third = nullptr;
        EXPECT_FALSE(third);
        EXPECT_EQ(counter.use_count(), 1) << "clearing destroys the captures";
        third = Callback([counter] { *counter += 10; });
        third();
    }
    // The call through second and the call through third add one each, and the last callback adds
    // ten, which makes 12.
    EXPECT_EQ(*counter, 12);
    EXPECT_EQ(counter.use_count(), 1) << "going out of scope destroys the captures";
}

}  // namespace
