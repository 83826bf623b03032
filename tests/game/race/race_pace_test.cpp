// The race's pace on the real circuits: a player who rides well by the keys alone (throttle,
// brake for the bends, steering along the streets) against the five rivals on the same bike. The
// best rival laps within 3 % of the player's clean lap and the slowest within 12 %, and the seed
// changes who wins. Whole races take minutes in the sanitizer build, so these run on request, best
// in the release build: MOTOCITY_RACE_PACE=1 checks the first circuit, MOTOCITY_RACE_PACE=table
// prints every circuit, a bike of each group, every difficulty and several seeds.
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/scene/content_catalogue.h"
#include "engine/store/preference_store.h"
#include "engine/ui/ui_system.h"
#include "game/race/scps_manager.h"
#include "kits/bike/bike_controller.h"
#include "kits/vehicle/waypoint_driver.h"
#include "kits/vehicle/waypoint_route.h"
#include "tests/game/game_test_support.h"
#include "tests/game/shipped_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace engine;
using kits::bike::BikeController;

constexpr double kFrame = 1.0 / 60;

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

/// Degrees from `from` to `to` about the vertical, right positive.
float signedAngle(Vec3 from, Vec3 to) {
    return std::atan2(from.z * to.x - from.x * to.z, from.x * to.x + from.z * to.z) * kRad2Deg;
}

/// A player on the keys: aims a little ahead along the route's streets and presses left or right
/// towards it, and holds the throttle or the brake towards the speed the next bends allow.
class KeyRider {
public:
    /// Sideways grip it dares in bends (m/s²) and the braking it plans with (m/s²).
    float bendGrip = 6;
    float braking = 6;
    /// Radius of its line through a square corner, metres, and how far past the corner (a share
    /// of it) it holds the bend's speed.
    float cornerRadius = 12;
    float holdShare = 0.5f;
    /// It aims this many seconds of its speed ahead along the streets.
    float lookShare = 0.7f;

    KeyRider(const kits::vehicle::WaypointRoute& route, BikeController& bike, UiSystem& ui)
        : m_bike(bike), m_ui(ui) {
        for (int i = 0; i < route.count(); ++i)
            m_points.push_back(flat(route.position(i)));
    }

    void press() {
        const Vec3 p = flat(m_bike.object().position());
        advance(p);
        const float v = m_bike.forwardSpeed;
        const float reach = std::max(6.0f, lookShare * v);
        const Vec3 aim = aimPoint(p, reach);
        const float angle = signedAngle(normalize(flat(m_bike.object().forward())), normalize(aim - p));
        // The arc through the aim point asks for a yaw rate; the steering that gives it is the
        // share of the bike's turn rate. The keys push the eased steering towards that share.
        const float yawRate = v * 2 * std::sin(angle * kDeg2Rad) / reach * kRad2Deg;
        const float rate = m_bike.turnRate(std::max(v, 1.0f));
        const float wanted = std::fabs(angle) > 45 ? std::copysign(1.0f, angle)
                                                   : std::clamp(yawRate / std::max(rate, 1e-3f), -1.0f, 1.0f);
        key("right", wanted > m_bike.steering + 0.05f);
        key("left", wanted < m_bike.steering - 0.05f);
        const float want = targetSpeed(p);
        key("up", v < want - 0.3f);
        key("down", v > want + 0.8f);
    }

    void release() {
        for (const char* k : {"up", "down", "left", "right"})
            key(k, false);
    }

private:
    Vec3 point(int i) const {
        const int n = static_cast<int>(m_points.size());
        return m_points[static_cast<std::size_t>(((i % n) + n) % n)];
    }

    void advance(Vec3 p) {
        const Vec3 target = point(m_next);
        const float d = distance(p, target);
        if (d < 8 || (dot(p - target, target - point(m_next - 1)) > 0 && d < 20)) ++m_next;
    }

    Vec3 aimPoint(Vec3 p, float ahead) const {
        Vec3 a = point(m_next - 1), b = point(m_next);
        const Vec3 ab = b - a;
        Vec3 from = a + ab * std::clamp(dot(p - a, ab) / std::max(dot(ab, ab), 1e-4f), 0.0f, 1.0f);
        for (int k = 1; k < 20; ++k) {
            const float d = distance(from, b);
            if (d >= ahead) return from + normalize(b - from) * ahead;
            ahead -= d;
            from = b;
            b = point(m_next + k);
        }
        return from;
    }

    /// The speed the bends ahead allow here: each bend's own (the grip it dares, and no faster
    /// than the steering turns the bike through it), less what the brakes take off before it.
    float targetSpeed(Vec3 p) const {
        const float brakes = std::min(braking, 0.7f * m_bike.maxBraking());
        float best = 1e9f;
        // Still in the bend it has just turned into: its speed until out of it.
        float ahead = -distance(p, point(m_next - 1));
        for (int k = -1; k < 4; ++k) {
            const int i = m_next + k;
            const Vec3 in = normalize(point(i) - point(i - 1)), out = normalize(point(i + 1) - point(i));
            const float turn = std::acos(std::clamp(dot(in, out), -1.0f, 1.0f));
            if (turn > 0.1f) {
                const float radius = cornerRadius / std::tan(std::min(turn, 3.0f) / 2);
                float corner = std::sqrt(bendGrip * radius);
                while (corner > 2 && corner / radius > 0.85f * m_bike.turnRate(corner) * kDeg2Rad)
                    corner *= 0.95f;
                const float room = std::max(ahead - radius, 0.0f);
                if (k >= 0 || -ahead < radius * holdShare)
                    best = std::min(best, std::sqrt(corner * corner + 2 * brakes * room));
            }
            ahead = k < 0 ? distance(p, point(m_next)) : ahead + distance(point(i), point(i + 1));
        }
        return best;
    }

    /// As the game's input stage passes a key's presses and releases to the screen's buttons.
    void key(const std::string& name, bool held) {
        if (m_held.count(name) == static_cast<std::size_t>(held)) return;
        if (held) {
            m_held.insert(name);
            m_ui.keyDown(name);
        } else {
            m_held.erase(name);
            m_ui.keyUp(name);
        }
    }

    BikeController& m_bike;
    UiSystem& m_ui;
    std::set<std::string> m_held;
    std::vector<Vec3> m_points;
    int m_next = 0;
};

struct Laps {
    std::vector<double> crossings; // seconds after "GO!" at each lap line crossing that counted
    double best() const {
        double b = 1e9;
        for (std::size_t i = 1; i < crossings.size(); ++i)
            b = std::min(b, crossings[i] - crossings[i - 1]);
        return b;
    }
};

/// One race of the shipped scene: the player on bike `bike` ridden by the keys, the rivals on
/// `difficulty` (or none), until every racer has ridden `laps` laps.
struct RaceRun {
    std::map<std::string, Laps> laps; // by racer name; "You" is the player
    int playerCrashes = 0;
    std::string winner;      // first over the line after three laps
    std::string rivalWinner; // the rival furthest on at the end
};

RaceRun race(const std::string& circuit, std::uint64_t seed, int bike, int difficulty, bool rivals,
             int laps) {
    PreferenceStore store;
    PreferenceStore::setCurrent(&store);
    gametest::resetGameState();
    store.setInt("SelectedBike", bike);
    store.setInt("RaceDifficulty", difficulty);
    random::seed(seed);
    ContentCatalogue catalogue{MOTOCITY_CONTENT_DIR};
    World world;
    RaceRun out;
    [&] { ASSERT_NO_FATAL_FAILURE(gametest::openShippedContent(world, catalogue)); }();
    std::string error;
    EXPECT_TRUE(world.loadSceneNow(circuit, error)) << error;
    auto* manager = world.find("/Race") ? world.find("/Race")->getComponent<game::SCPSManager>() : nullptr;
    auto* route = world.find("/Circuit")
                      ? world.find("/Circuit")->getComponent<kits::vehicle::WaypointRoute>()
                      : nullptr;
    SceneObject* player = world.findWithTag("Player");
    if (!manager || !route || !player) {
        ADD_FAILURE() << "the race scene lacks its manager, route or player";
        PreferenceStore::setCurrent(nullptr);
        return out;
    }
    if (!rivals) world.find("/Riders")->setActive(false);
    auto* bikeController = player->getComponent<BikeController>();
    KeyRider rider(*route, *bikeController, *world.system<UiSystem>());
    std::map<std::string, int> lapOf;
    double t = 0;
    for (int frame = 0; frame < 60 * 400; ++frame) {
        if (manager->hasStarted) rider.press();
        world.runFrame(kFrame);
        if (!manager->hasStarted) continue;
        t += kFrame;
        bool done = true;
        for (const game::Car& c : manager->Cars) {
            if (!rivals && !c.Player) continue;
            int& seen = lapOf[c.Name];
            if (seen == 0) seen = c.CurrentLap;
            std::vector<double>& crossed = out.laps[c.Name].crossings;
            // The player's last lap finishes the race instead of counting on.
            const int reached = c.CurrentLap + (c.Player && manager->Finished ? 1 : 0);
            for (; seen < reached; ++seen) {
                crossed.push_back(t);
                if (crossed.size() == 3 && out.winner.empty()) out.winner = c.Name;
            }
            done = done && static_cast<int>(crossed.size()) >= laps;
        }
        // The player's finish ends the race: the field's laps stop counting.
        if (done || (rivals && manager->Finished)) break;
    }
    // The rivals' order: most laps, then the earliest over the line.
    const Laps* leader = nullptr;
    for (const auto& [name, l] : out.laps) {
        if (name == "You" || l.crossings.empty()) continue;
        if (!leader || l.crossings.size() > leader->crossings.size() ||
            (l.crossings.size() == leader->crossings.size() &&
             l.crossings.back() < leader->crossings.back())) {
            leader = &l;
            out.rivalWinner = name;
        }
    }
    rider.release();
    out.playerCrashes = bikeController->crashCount;
    PreferenceStore::setCurrent(nullptr);
    return out;
}

// The first crossing is where the lap from the grid ends; a clean lap is a flying one, alone.
double cleanLap(const std::string& circuit, int bike) {
    const RaceRun alone = race(circuit, 1, bike, 1, false, 2);
    EXPECT_EQ(alone.playerCrashes, 0) << circuit << ", bike " << bike;
    return alone.laps.count("You") ? alone.laps.at("You").best() : 1e9;
}

bool asked(const char* what) {
    const char* value = std::getenv("MOTOCITY_RACE_PACE");
    return value && (std::string(what).empty() || what == std::string(value));
}

TEST(RacePace, RivalsLapCloseToACleanPlayerLapAndTheSeedPicksTheWinner) {
    if (!asked("")) GTEST_SKIP() << "set MOTOCITY_RACE_PACE=1 to ride the races";
    for (int bike : {0, 5, 10}) { // the free bike of each group
        SCOPED_TRACE("bike " + std::to_string(bike));
        const double clean = cleanLap("Race", bike);
        ASSERT_LT(clean, 200) << "the key rider gets round";
        std::set<std::string> winners;
        for (std::uint64_t seed : {1, 2, 3}) {
            const RaceRun r = race("Race", seed, bike, 1, true, 3);
            double fastest = 1e9, slowest = 0;
            for (const auto& [name, l] : r.laps) {
                if (name == "You") continue;
                fastest = std::min(fastest, l.best());
                slowest = std::max(slowest, l.best());
            }
            EXPECT_GE(fastest, clean * 0.97) << "seed " << seed << ": the best rival within 3 %";
            EXPECT_LE(fastest, clean * 1.03) << "seed " << seed;
            EXPECT_LE(slowest, clean * 1.12) << "seed " << seed << ": the slowest within 12 %";
            winners.insert(r.rivalWinner);
        }
        EXPECT_GE(winners.size(), 2u) << "different seeds, different winners among the rivals";
    }
}

TEST(RacePace, Table) {
    if (!asked("table")) GTEST_SKIP() << "set MOTOCITY_RACE_PACE=table for the table";
    const char* names[] = {"EASY", "NORMAL", "HARD"};
    for (const char* circuit : {"Race", "RaceWestEnd", "RaceEastNight"})
        for (int bike : {0, 5, 10}) {
            const double clean = cleanLap(circuit, bike);
            std::printf("%s, bike %d: clean player lap %.2f s\n", circuit, bike, clean);
            for (int difficulty = 0; difficulty < 3; ++difficulty)
                for (std::uint64_t seed = 1; seed <= 4; ++seed) {
                    const RaceRun r = race(circuit, seed, bike, difficulty, true, 3);
                    std::printf("  %-6s seed %llu:", names[difficulty],
                                static_cast<unsigned long long>(seed));
                    for (const auto& [name, l] : r.laps)
                        if (name != "You")
                            std::printf(" %s %.2f (%+.1f%%)", name.c_str(), l.best(),
                                        100 * (l.best() / clean - 1));
                    std::printf("  | you %.2f, winner %s, first rival %s\n",
                                r.laps.count("You") ? r.laps.at("You").best() : 0.0, r.winner.c_str(),
                                r.rivalWinner.c_str());
                    std::fflush(stdout);
                }
        }
}

} // namespace
