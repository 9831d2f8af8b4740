// The list of pictures drawn ahead: ready ones come off in the order given, one that is
// not ready waits without holding back those behind it.
#include <gtest/gtest.h>

#include "engine/render/draw_ahead.hpp"
#include "tests/support/scene_test.hpp"

namespace {

class DrawAheadList : public hr::test::SceneTest {};

TEST_F(DrawAheadList, ReadyPicturesComeOffInOrderAndSlowOnesWait) {
    eng::DrawAhead& list = eng::drawAhead(engine);
    EXPECT_EQ(&list, &eng::drawAhead(engine)) << "one list per engine";
    auto a = eng::Texture::create(2, 2), b = eng::Texture::create(2, 2),
         c = eng::Texture::create(2, 2);
    bool bReady = false;
    list.add(a);
    list.add(b, [&] { return bReady; });
    list.add(c, [] { return true; });
    list.add(nullptr);
    EXPECT_EQ(list.pending(), 3u);
    EXPECT_EQ(list.takeReady(), a);
    EXPECT_EQ(list.takeReady(), c) << "a picture still painting held back the next one";
    EXPECT_EQ(list.takeReady(), nullptr);
    EXPECT_EQ(list.pending(), 1u);
    bReady = true;
    EXPECT_EQ(list.takeReady(), b);
    EXPECT_EQ(list.pending(), 0u);
    EXPECT_EQ(list.takeReady(), nullptr);
}

}  // namespace
