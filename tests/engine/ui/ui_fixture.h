// A small world with the UI system and a probe component whose operations write what ran into a
// list, so a test reads back exactly which button and slider handlers fired and in what order.
#pragma once

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace uitest {

class Probe : public engine::Component {
public:
    std::vector<std::string> log;
    void note(std::string what) { log.push_back(std::move(what)); }
    void value(float v) { log.push_back("value " + engine::format::defaultFloat(v)); }
    void changed() { log.push_back("changed"); }

    static void describe(engine::TypeBuilder<Probe>& t) {
        t.op("Note", &Probe::note).op("Value", &Probe::value).op("Changed", &Probe::changed);
    }
};

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        engine::log::setQuiet(true);
        engine::registerUiTypes();
        engine::registerComponent<Probe>("UiTestProbe");
        ui = world.addSystem(std::make_unique<engine::UiSystem>(world));
        probeObject = world.createObject("probe");
        probe = probeObject->addComponent<Probe>();
    }

    engine::SceneObject* canvas(std::string name, int sortOrder = 0) {
        auto* o = world.createObject(std::move(name));
        o->addComponent<engine::Canvas>()->sortOrder = sortOrder;
        return o;
    }
    /// An object whose rect has its top-left corner at (x, y) of its parent.
    engine::SceneObject* box(engine::SceneObject* parent, std::string name, float x, float y, float w,
                             float h) {
        auto* o = world.createObject(std::move(name), parent);
        auto* r = o->addComponent<engine::Rect>();
        r->anchorMin = r->anchorMax = r->pivot = {0, 0};
        r->position = {x, y};
        r->size = {w, h};
        return o;
    }
    /// A button that notes "<name> down", "<name> up" and "<name> click".
    engine::Button* button(engine::SceneObject* parent, const std::string& name, float x, float y,
                           float w = 100, float h = 50) {
        auto* b = box(parent, name, x, y, w, h)->addComponent<engine::Button>();
        b->onDown = {note(name + " down")};
        b->onUp = {note(name + " up")};
        b->onClick = {note(name + " click")};
        return b;
    }
    engine::Binding note(std::string text) {
        return engine::Binding{probeObject, "UiTestProbe", "Note", engine::Arg(std::move(text))};
    }
    engine::Binding call(std::string op) {
        return engine::Binding{probeObject, "UiTestProbe", std::move(op), {}};
    }
    void tapAt(engine::Vec2 p, int id = 0) {
        ui->pointerDown(id, p);
        ui->pointerUp(id, p);
    }
    std::vector<std::string> take() {
        auto l = probe->log;
        probe->log.clear();
        return l;
    }

    engine::World world;
    engine::UiSystem* ui = nullptr;
    engine::SceneObject* probeObject = nullptr;
    Probe* probe = nullptr;
};

using Log = std::vector<std::string>;

/// What one click of the fixture's button `name` writes.
inline Log clickOf(const std::string& name) {
    return {name + " down", name + " up", name + " click"};
}

} // namespace uitest
