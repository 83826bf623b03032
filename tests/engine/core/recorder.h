// A component that writes every lifecycle call it receives into a shared journal, so tests can
// compare the exact order of calls against the frame order.
#pragma once

#include "engine/core/registry.h"
#include "engine/core/world.h"

#include <string>
#include <vector>

namespace enginetest {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public engine::Component {
public:
    std::string label = "r";
    int counter = 0;

    static void describe(engine::TypeBuilder<Recorder>& t) {
        t.field("label", &Recorder::label);
        t.field("counter", &Recorder::counter);
        t.op("Bump", &Recorder::bump);
        t.op("Add", &Recorder::add);
        t.op("Note", &Recorder::note);
        t.op("Wait", &Recorder::waitThenNote);
    }
    static void registerType() { engine::registerComponent<Recorder>("Recorder"); }

    void log(const std::string& what) { journal().push_back(label + "." + what); }
    void onCreate() override { log("create"); }
    void onEnable() override { log("enable"); }
    void onDisable() override { log("disable"); }
    void onStart() override { log("start"); }
    void fixedUpdate() override { log("fixed"); }
    void update() override { log("update"); }
    void lateUpdate() override { log("late"); }
    void onDestroy() override { log("destroy"); }

    void bump() {
        ++counter;
        log("bump");
    }
    void add(int n) { counter += n; }
    void note(std::string s) { log(s); }
    engine::Sequence waitThenNote(float seconds) {
        log("wait-begin");
        co_await engine::WaitSeconds{seconds};
        log("wait-end");
    }
};

/// A component with no per-frame calls, to check idle components stay off the lists.
class Quiet : public engine::Component {
public:
    static void describe(engine::TypeBuilder<Quiet>&) {}
};

} // namespace enginetest
