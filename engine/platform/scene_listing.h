// What a tester needs to write a scenario without reading scene files: every object of a loaded
// scene by path, its components and their registered fields with their values.
#pragma once

#include <string>

namespace engine {

class World;

/// One line per object ("/Canvas/Pause (inactive)"), then one per component, indented, with its
/// registered fields: "field=value" for the ones a scenario can read with `expect field`, the bare
/// name for the others (lists, records, vectors).
std::string listObjects(const World& world);

} // namespace engine
