// Recording and replaying the best lap's ghost. The replay is timed by the race's own lap clock,
// so the ghost starts with the player at every lap and stops when the clock stops (the pause,
// the finish). A file that is not a ghost of this circuit is left alone with one warning.
#include "game/race/race_ghost.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/text_file.h"
#include "engine/core/world.h"
#include "game/core/saved_state.h"
#include "game/race/race_rewards.h"
#include "game/race/scps_manager.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace game {

namespace {
// Larger than the longest ghost file (kMaxPoses samples) with room to spare.
constexpr std::size_t kMaxFileBytes = 1 << 20;
} // namespace

std::filesystem::path RaceGhost::file() const {
    const std::filesystem::path& save = prefs().path();
    if (save.empty()) return {};
    // Only a plain name: the ghost lives beside the save and nowhere else.
    return save.parent_path() / std::filesystem::path(fileName).filename();
}

std::uint32_t RaceGhost::circuit() const {
    std::vector<engine::Vec3> points;
    if (race && race->_WaypointContainer)
        for (const auto& w : race->_WaypointContainer->wp)
            points.push_back(w ? w->position() : engine::Vec3{});
    return ghost::circuitMark(points);
}

void RaceGhost::onStart() {
    if (ghostBike) ghostBike->setActive(false);
    load();
}

void RaceGhost::load() {
    const std::filesystem::path path = file();
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
        return; // the first race
    std::string why;
    const auto bytes = engine::readTextFile(path, kMaxFileBytes, "ghost", why);
    ghost::Lap lap;
    const SCPSManager* r = race.get();
    const RaceRewards* rewards = r ? r->rewards.get() : nullptr;
    const float best = rewards ? rewards->savedBestLap() : 0;
    if (bytes && ghost::decode(*bytes, circuit(), lap, why) && lap.seconds != best)
        why = "its lap of " + lapClockText(lap.seconds) + " is not the saved best lap";
    if (!why.empty()) {
        // readTextFile's reasons start with the path; the warning names the file once.
        const std::string prefix = path.string() + ": ";
        if (why.starts_with(prefix)) why.erase(0, prefix.size());
        engine::log::warning("Race ghost " + path.filename().string() + " ignored: " + why);
        return;
    }
    m_ghost = std::move(lap);
    ghostLapTime = m_ghost.seconds;
    replaying = true;
}

void RaceGhost::save() {
    const std::filesystem::path path = file();
    if (path.empty() || prefs().readOnly()) return; // kept for this race only
    std::filesystem::path partial = path;
    partial += ".partial";
    std::error_code ec;
    std::filesystem::remove(partial, ec); // whatever stood there (a pipe would hold the write up)
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << ghost::encode(m_ghost);
        out.close();
        if (!out) {
            const int error = errno;
            std::filesystem::remove(partial, ec);
            engine::log::warning("Race ghost could not be written to " + path.string() + ": " +
                                 std::generic_category().message(error));
            return;
        }
    }
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        engine::log::warning("Race ghost could not be written to " + path.string() + ": " + ec.message());
    }
}

void RaceGhost::LapCompleted(bool best, float seconds) {
    if (best && !m_recording.poses.empty()) {
        m_recording.circuit = circuit();
        m_recording.seconds = seconds;
        m_ghost = std::move(m_recording);
        ghostLapTime = seconds;
        replaying = true;
        save();
    }
    m_recording = {};
    recordedSamples = 0;
}

void RaceGhost::place(float lapTime) {
    engine::SceneObject* bike = ghostBike.get();
    if (!bike) return;
    // Shown from the start of each lap until the ghost's lap is over.
    const bool show = replaying && race->hasStarted && !race->Finished && lapTime <= m_ghost.seconds;
    if (bike->activeSelf() != show) bike->setActive(show);
    if (!show) return;
    const ghost::Pose pose = ghost::poseAt(m_ghost, lapTime);
    bike->setPosition(pose.position);
    bike->setRotation(engine::Quat::euler({0, pose.heading, 0}));
}

void RaceGhost::update() {
    SCPSManager* r = race.get();
    if (!r) return;
    const float t = r->LapTime;
    if (r->hasStarted && !r->Finished) {
        Car* player = r->player();
        engine::SceneObject* bike = player ? player->CarTransform.get() : nullptr;
        // One sample for every twentieth of a second the lap clock has run, taken where the bike is.
        while (bike && m_recording.poses.size() < ghost::kMaxPoses &&
               static_cast<float>(m_recording.poses.size()) * ghost::kInterval <= t) {
            m_recording.poses.push_back({bike->position(), bike->eulerAngles().y});
        }
        recordedSamples = static_cast<int>(m_recording.poses.size());
    }
    place(t);
}

void RaceGhost::describe(engine::TypeBuilder<RaceGhost>& t) {
    t.field("race", &RaceGhost::race)
        .field("ghostBike", &RaceGhost::ghostBike)
        .field("fileName", &RaceGhost::fileName)
        .field("replaying", &RaceGhost::replaying)
        .field("recordedSamples", &RaceGhost::recordedSamples)
        .field("ghostLapTime", &RaceGhost::ghostLapTime);
}

} // namespace game
