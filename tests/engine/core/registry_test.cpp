// Operations by name: overloads that share a name are told apart by their argument, for calls,
// bindings and delayed calls alike.
#include "engine/core/binding.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Purse : Component {
    int coins = 0;
    int refreshes = 0;
    static void describe(TypeBuilder<Purse>& t) {
        t.field("coins", &Purse::coins);
        t.op("SetCoins", &Purse::refresh).op("SetCoins", &Purse::add);
    }
    void refresh() { ++refreshes; }
    void add(int n) { coins += n; }
};

TEST(Registry, OverloadsShareANameAndAreChosenByTheirArgument) {
    registerComponent<Purse>("TestPurse");
    log::setQuiet(true);
    World world;
    auto* purse = world.createObject("purse")->addComponent<Purse>();

    EXPECT_TRUE(purse->callOperation("SetCoins", Arg(200)));
    EXPECT_TRUE(purse->callOperation("SetCoins"));
    EXPECT_TRUE(purse->callOperation("SetCoins", Arg(2.0f))) << "a whole float reaches the int overload";
    EXPECT_EQ(purse->coins, 202);
    EXPECT_EQ(purse->refreshes, 1);

    Binding withArg{&purse->object(), "TestPurse", "SetCoins", Arg(50)};
    Binding without{&purse->object(), "TestPurse", "SetCoins", {}};
    invokeAll({withArg, without});
    EXPECT_EQ(purse->coins, 252);
    EXPECT_EQ(purse->refreshes, 2);

    purse->invoke("SetCoins", 0.0f); // delayed calls take no argument: the no-argument overload
    world.runFrame(0.01);
    EXPECT_EQ(purse->refreshes, 3);
}

} // namespace
