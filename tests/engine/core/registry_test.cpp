// Operations by name: overloads that share a name are told apart by their argument, for calls,
// bindings and delayed calls alike.
#include "engine/core/binding.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {

// The two counters tell which overload ran: coins changes only through add, refreshes only through
// refresh.
struct Purse : Component {
    int coins = 0;
    int refreshes = 0;
    static void describe(TypeBuilder<Purse>& t) {
        t.field("coins", &Purse::coins);
        // Both methods are registered under one name, so only the argument can decide between
        // them.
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
    // 200 from the int call plus 2 from the whole float; the call without an argument went to
    // refresh and added nothing.
    EXPECT_EQ(purse->coins, 202);
    EXPECT_EQ(purse->refreshes, 1);

    Binding withArg{&purse->object(), "TestPurse", "SetCoins", Arg(50)};
    Binding without{&purse->object(), "TestPurse", "SetCoins", {}};
    // The binding with an argument adds 50, making 252, and the one without raises refreshes to 2.
    invokeAll({withArg, without});
    EXPECT_EQ(purse->coins, 252);
    EXPECT_EQ(purse->refreshes, 2);

    purse->invoke("SetCoins", 0.0f); // delayed calls take no argument: the no-argument overload
    world.runFrame(0.01);
    EXPECT_EQ(purse->refreshes, 3);
}

} // namespace

namespace {

struct Ledger : Component {
    std::string entries;
    static void describe(TypeBuilder<Ledger>& t) { t.op("Note", &Ledger::note); }
    // Writes one entry such as "fuel:3+ ": the amount is cut to a whole number, the sign tells
    // paid from unpaid, and a space ends it. All three arguments can thus be checked from the
    // text.
    void note(const std::string& what, float amount, bool paid) {
        entries += what + ":" + std::to_string(static_cast<int>(amount)) + (paid ? "+" : "-") + " ";
    }
};

} // namespace

TEST(Registry, OperationsOfSeveralArgumentsTakeAListThatMustMatchTheirParameters) {
    registerComponent<Ledger>("TestLedger");
    log::setQuiet(true);
    log::clear();
    World world;
    auto* ledger = world.createObject("ledger")->addComponent<Ledger>();
    // Looked up by the registered names, "TestLedger" and "Note", not by the C++ ones.
    const OpInfo* op = Registry::global().find("TestLedger")->op("Note");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(argText(*op), "(a string, a float, a bool)");

    EXPECT_TRUE(ledger->callOperation("Note", Arg(ArgList{std::string("fuel"), 3, true})))
        << "an int is a float";
    Binding bound{&ledger->object(), "TestLedger", "Note", Arg(ArgList{std::string("tyre"), 2.0f, false})};
    bound.invoke();
    EXPECT_EQ(ledger->entries, "fuel:3+ tyre:2- ");

    // Too few, too many, or the wrong kind: refused with one error, nothing called.
    for (const ArgList& bad :
         {ArgList{std::string("a"), 1}, ArgList{std::string("a"), 1, true, 2}, ArgList{1, 1, true}}) {
        // Cleared for each list, so the message found below must come from this call and not from
        // the one before.
        log::clear();
        EXPECT_FALSE(ledger->callOperation("Note", Arg(bad)));
        EXPECT_TRUE(log::contains("TestLedger.Note takes (a string, a float, a bool)"));
    }
    // A single value that is not a list is refused as well, even though its kind fits the first
    // parameter.
    EXPECT_FALSE(ledger->callOperation("Note", Arg(std::string("one"))));
    // The text is unchanged since the two good calls, so none of the refused ones reached note.
    EXPECT_EQ(ledger->entries, "fuel:3+ tyre:2- ");
}
