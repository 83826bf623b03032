// Every shipped bike ridden by its controls alone on a flat yard, as its record in the riding scene
// makes it: 0 to 50 km/h, top speed, the stop from 50 km/h and the tightest turn at 30 km/h. The
// bike screen's bars and the showroom card must order the bikes as these figures do.
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/scene/content_catalogue.h"
#include "game/menu/car_info.h"
#include "game/menu/car_selection.h"
#include "tests/game/shipped_content.h"
#include "tests/kits/bike/bike_fixture.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace engine;
using kits::bike::BikeController;

// Sizes the fixture's three arrays and bounds the loops over them. Bike i has the same index in
// each array, which is what lets a bar be compared with a ridden figure.
constexpr int kBikes = 15;

// The handling figures of one bike as the riding scene holds them. SetUp fills this by position,
// so a change in field order must be made there too.
struct Record {
    float mass = 0, topSpeed = 0, power = 0, brakeTorque = 0, grip = 0, cornering = 0, maxLean = 0;
};

// Measured results: seconds to 50 km/h, top speed in km/h, then stopping distance and turning
// radius in metres. leanAt80 stays 0 for a bike too slow for that run.
struct Ridden {
    float zeroToFifty = 0, topSpeed = 0, brakingDistance = 0, turningRadius = 0, leanAt30 = 0, leanAt80 = 0;
};

// Holds either the bike screen's bars or the showroom card's. Grip is filled from the card alone
// and power from the bike screen alone, so those two cannot be compared between the sources.
struct Bars {
    float speed = 0, power = 0, brake = 0, control = 0, grip = 0;
};

/// A yard long enough for the fastest bike's minute at full throttle.
class Yard {
public:
    // Builds the ground, then the body, collider and tyres, and the controller last, with its
    // figures set before the first step. The 18 tiles are centred from z = -300 to 4800 and so
    // reach from -450 to 4950, with their top at y = 0.
    explicit Yard(const Record& r) {
        kits::registerBikeTypes();
        world.addSystem(std::make_unique<PhysicsWorld>());
        for (int iz = -1; iz <= 16; ++iz) {
            SceneObject* tile = world.createObject("Ground");
            tile->setPosition({0, -0.5f, iz * 300.0f});
            tile->addComponent<BoxCollider>()->size = {600, 1, 300};
        }
        SceneObject* o = world.createObject("Bike");
        o->addComponent<Rigidbody>()->mass = r.mass;
        auto* capsule = o->addComponent<CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.8f;
        capsule->direction = 2;
        capsule->center = {0, 0.7f, 0};
        world.createObject("Body", o);
        biketest::fitTyres(world, *o);
        bike = o->addComponent<BikeController>();
        bike->topSpeed = r.topSpeed;
        bike->power = r.power;
        bike->brakeTorque = r.brakeTorque;
        bike->grip = r.grip;
        bike->cornering = r.cornering;
        bike->maxLean = r.maxLean;
        step();
    }
    // The 0.02 s step is also written into until, which adds it up, and circleAt, which averages
    // over 50 steps as one second. Change all three together.
    void step() { world.runFrame(0.02); }
    /// Steps until `done` or `seconds` run out; the seconds it took.
    float until(const std::function<bool()>& done, float seconds) {
        // The condition is tested before each step, so the result is 0 if it already holds.
        // Running out of time is not an error: the result is then about `seconds`, and a bike that
        // never reaches 50 km/h reports about 20 s and fails the test's limit of 5.
        float t = 0;
        for (; t < seconds && !done(); t += 0.02f)
            step();
        return t;
    }
    /// Full throttle up to `kmh`.
    void rideUpTo(float kmh) {
        // The throttle is still fully open on return, so the caller must set the next input
        // itself.
        bike->acceleration = 1;
        until([&] { return bike->speed >= kmh; }, 60);
    }
    /// Full steering held at `kmh` on the throttle alone; the arc's radius (m) once settled.
    float circleAt(float kmh) {
        rideUpTo(kmh);
        bike->steering = 1;
        float yaw = 0, v = 0;
        // 250 steps are five seconds. The first 200 let the bike settle into the arc and only the
        // last 50, one second, are measured.
        for (int i = 0; i < 250; ++i) {
            // The throttle is cut at the target speed and opened to 0.6 below it, which holds the
            // speed without touching the brake.
            bike->acceleration = bike->speed < kmh ? 0.6f : 0.0f;
            step();
            if (i >= 200) {
                // Each of the 50 samples adds a fiftieth, so the sums end as averages: yaw rate in
                // radians per second and speed in metres per second. The absolute value makes left
                // and right turns count alike.
                yaw += std::fabs(bike->rigidbody()->angularVelocity().y) / 50;
                v += bike->speed / 3.6f / 50;
            }
        }
        // Radius is speed over yaw rate: 30 km/h is 8.33 m/s, and at 0.833 rad/s that gives 10 m.
        // A bike that hardly turns gets a huge radius instead of a division by zero, and so ranks
        // last.
        return yaw > 1e-4f ? v / yaw : 1e9f;
    }

    World world;
    BikeController* bike = nullptr;
};

// Each measurement gets a yard of its own, so no speed, lean or position carries over from the run
// before.
Ridden ride(const Record& r) {
    Ridden out;
    {
        Yard y(r);
        y.bike->acceleration = 1;
        out.zeroToFifty = y.until([&] { return y.bike->speed >= 50; }, 20);
        // The condition is never true, so this rides on for the full 60 seconds. The top speed is
        // the speed at the end of that time, not the highest seen.
        y.until([] { return false; }, 60);
        out.topSpeed = y.bike->speed;
    }
    {
        Yard y(r);
        y.rideUpTo(50);
        // The bike rides along z, so the difference in z is the stopping distance. It counts from
        // the step at which 50 km/h was reached until the speed falls below 0.5 km/h.
        const float z0 = y.bike->object().position().z;
        y.bike->acceleration = -1;
        y.until([&] { return y.bike->speed < 0.5f; }, 20);
        out.brakingDistance = y.bike->object().position().z - z0;
    }
    {
        Yard y(r);
        out.turningRadius = y.circleAt(30);
        out.leanAt30 = y.bike->lean;
    }
    // The margin above 80 keeps out bikes that could barely reach that speed. This lean is only
    // printed; no check uses it.
    if (r.topSpeed > 85) {
        Yard y(r);
        y.circleAt(80);
        out.leanAt80 = y.bike->lean;
    }
    return out;
}

class BikeFiguresTest : public ::testing::Test {
protected:
    // Runs before each test: the records come from the riding scene, the bars and cards from the
    // menu, each in its own world. A fatal failure here keeps the test body from running.
    void SetUp() override {
        {
            World w;
            ContentCatalogue catalogue{MOTOCITY_CONTENT_DIR};
            ASSERT_NO_FATAL_FAILURE(gametest::openShippedContent(w, catalogue));
            std::string error;
            ASSERT_TRUE(w.loadSceneNow("GamePlayFinal", error)) << error;
            for (int i = 0; i < kBikes; ++i) {
                // The scene names have two digits, so 7 becomes Bike07 and 12 becomes Bike12.
                SceneObject* o = w.find("/Bikes/Bike" + std::string(i < 10 ? "0" : "") + std::to_string(i));
                ASSERT_NE(o, nullptr) << i;
                const auto* b = o->getComponent<BikeController>();
                const auto* rb = o->getComponent<Rigidbody>();
                ASSERT_TRUE(b && rb) << i;
                // The values are in the order of Record's fields.
                records[i] = {rb->mass, b->topSpeed,  b->power,  b->brakeTorque,
                              b->grip,  b->cornering, b->maxLean};
            }
        }
        World w;
        ContentCatalogue catalogue{MOTOCITY_CONTENT_DIR};
        ASSERT_NO_FATAL_FAILURE(gametest::openShippedContent(w, catalogue));
        std::string error;
        ASSERT_TRUE(w.loadSceneNow("MainMenu", error)) << error;
        int found = 0;
        w.forEachObject(
            [&](SceneObject& o) {
                const auto* card = o.getComponent<game::CarInfoScript>();
                // Only cards under BikeSelection with an index below kBikes are counted, and the
                // total must come to exactly kBikes.
                if (card && o.path().find("BikeSelection") != std::string::npos && card->carIndx < kBikes) {
                    Bars& b = bars[card->carIndx];
                    b.speed = card->speed;
                    b.power = card->MaxPower;
                    b.brake = card->brake;
                    b.control = card->control;
                    ++found;
                }
                if (const auto* show = o.getComponent<game::CarInfo>()) {
                    // The index is read from the last two characters of the object's name, so 07
                    // gives 7. A showroom object must therefore end in a two-digit bike number
                    // below kBikes.
                    const int i = std::stoi(o.name.substr(o.name.size() - 2));
                    // Power is left at 0, and the card's fuel value fills the grip slot that the
                    // GRIP check reads.
                    showroom[i] = {show->speed, 0, show->brake, show->control, show->fuel};
                }
            },
            true);
        ASSERT_EQ(found, kBikes);
    }

    Record records[kBikes];
    Bars bars[kBikes];
    Bars showroom[kBikes];
};

/// Every pair of bikes whose bars differ visibly is ordered by the bar as by the figure
/// (`better(i, j)`: bike i's figure is the better).
void expectOrdered(const char* name, const std::function<float(int)>& bar,
                   const std::function<bool(int, int)>& better) {
    // Ordered pairs are tried, so each couple is met both ways round and the higher bar picks the
    // direction. Bars of 0.50 and 0.53 are too close to judge; 0.50 and 0.55 must agree with the
    // figures.
    for (int i = 0; i < kBikes; ++i)
        for (int j = 0; j < kBikes; ++j)
            if (bar(i) > bar(j) + 0.04f) {
                EXPECT_TRUE(better(i, j)) << name << ": bike " << i << " over bike " << j;
            }
}

TEST_F(BikeFiguresTest, EachBarOrdersTheBikesAsTheirRiddenFiguresDo) {
    Ridden ridden[kBikes];
    std::printf("bike  0-50 km/h s  top km/h  stop from 50 m  radius at 30 m  lean at 30  lean at 80\n");
    for (int i = 0; i < kBikes; ++i) {
        ridden[i] = ride(records[i]);
        const Ridden& r = ridden[i];
        std::printf("%4d  %13.2f  %8.1f  %14.1f  %14.1f  %10.1f  %10.1f\n", i, r.zeroToFifty, r.topSpeed,
                    r.brakingDistance, r.turningRadius, r.leanAt30, r.leanAt80);
        // A phone game's riding: brisk, never sluggish nor brutal.
        EXPECT_GT(r.zeroToFifty, 1.5f) << i;
        EXPECT_LT(r.zeroToFifty, 5) << i;
        EXPECT_GT(r.brakingDistance, 9) << i;
        EXPECT_LT(r.brakingDistance, 21) << i;
        // Within five percent of the record: a bike set to 100 km/h must end between 95 and 105.
        EXPECT_NEAR(r.topSpeed, records[i].topSpeed, 0.05f * records[i].topSpeed) << i;
        EXPECT_GT(r.leanAt30, 20) << i << ": it leans into the turn";
    }
    expectOrdered(
        "SPEED", [&](int i) { return bars[i].speed; },
        [&](int i, int j) { return ridden[i].topSpeed > ridden[j].topSpeed; });
    // For power, brake and control the smaller figure is the better one, so these comparisons are
    // turned round. They are strict: bikes with visibly different bars may not tie.
    expectOrdered(
        "POWER", [&](int i) { return bars[i].power; },
        [&](int i, int j) { return ridden[i].zeroToFifty < ridden[j].zeroToFifty; });
    expectOrdered(
        "BRAKE", [&](int i) { return bars[i].brake; },
        [&](int i, int j) { return ridden[i].brakingDistance < ridden[j].brakingDistance; });
    expectOrdered(
        "CONTROL", [&](int i) { return bars[i].control; },
        [&](int i, int j) { return ridden[i].turningRadius < ridden[j].turningRadius; });
    // Grip has no ridden figure, so the card is compared with the record itself.
    expectOrdered(
        "GRIP", [&](int i) { return showroom[i].grip; },
        [&](int i, int j) { return records[i].grip > records[j].grip; });
    for (int i = 0; i < kBikes; ++i) {
        EXPECT_EQ(showroom[i].speed, bars[i].speed) << "the card and the bike screen agree: " << i;
        EXPECT_EQ(showroom[i].control, bars[i].control) << i;
        EXPECT_EQ(showroom[i].brake, bars[i].brake) << i;
    }
}

TEST_F(BikeFiguresTest, ABikeRecordThatCannotRideIsRefusedByName) {
    struct Case {
        const char* field;
        std::function<void(BikeController&, Rigidbody&)> spoil;
    };
    // Each case spoils one thing, and its name doubles as the field the error message must give.
    const std::vector<Case> cases = {
        {"mass", [](BikeController&, Rigidbody& rb) { rb.mass = 0; }},
        {"power", [](BikeController& b, Rigidbody&) { b.power = -5; }},
        {"brakeTorque", [](BikeController& b, Rigidbody&) { b.brakeTorque = 0; }},
        {"grip", [](BikeController& b, Rigidbody&) { b.grip = 0; }},
        {"rearTyre", [](BikeController& b, Rigidbody&) { b.rearTyre.get()->object().setActive(false); }},
    };
    for (const Case& c : cases) {
        Record r = records[0];
        // The yard's own bike is sound and is called Bike, so searching the log for Bike07 finds
        // only the spoilt one's lines.
        Yard y(r);
        // A fresh bike, spoilt before its first step.
        SceneObject* o = y.world.createObject("Bike07");
        o->setPosition({5, 0, 0});
        auto* rb = o->addComponent<Rigidbody>();
        rb->mass = 200;
        biketest::fitTyres(y.world, *o);
        auto* b = o->addComponent<BikeController>();
        c.spoil(*b, *rb);
        // The case above needs the handle to reach the tyre and switch it off, so the handle is
        // emptied only afterwards.
        if (std::string(c.field) == "rearTyre") b->rearTyre = {};
        // Cleared just before the spoilt bike's first step, so the lines counted below come from
        // this ride alone.
        engine::log::clear();
        b->acceleration = 1;
        // One second is 50 steps, enough to show an error that repeats with each step.
        y.until([] { return false; }, 1);
        int errors = 0;
        for (const std::string& line : engine::log::lines())
            if (line.find("bike Bike07") != std::string::npos) {
                ++errors;
                EXPECT_NE(line.find(std::string("bike Bike07: ") + c.field), std::string::npos) << line;
            }
        EXPECT_EQ(errors, 1) << c.field << ": one error naming the bike and the field";
        EXPECT_FALSE(o->activeSelf()) << c.field << ": the bike is not ridden";
        // Switching the object back on by hand must not get round the refusal: a single step puts
        // it away again.
        o->setActive(true);
        y.step();
        EXPECT_FALSE(o->activeSelf()) << c.field << ": nor brought out again";
    }
}

} // namespace
