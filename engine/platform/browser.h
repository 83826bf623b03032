// What a browser page adds to the platform: the save folder kept in the browser's persistent
// storage, and a small hook the page's tests read the running game through. On the desktop both
// do nothing: the save is on disk already and tests run in the process.
#pragma once

namespace engine {

class World;

namespace browser {

/// Copies the save into IndexedDB (after each commit of the store); a failed copy is one warning
/// until a later one succeeds. After a group's commit (the player bought or earned something) the
/// page also asks the browser to keep its storage for good, once.
void flushSaveFolder(bool together);
/// The world the test hook reads (Module.motocity in the page): its scene, the fields of the one
/// live component of a type, where a widget is on screen, a saved number and the heading of a
/// component's object.
void exposeWorld(World* world);
/// Sets the renderer's quality levels for the page's canvas, `pixelRatio` device pixels to each of
/// the page's: the 3-D scene at the page's pixels, and the fastest level when WebGL runs on the CPU.
void fitRendererToPage(float pixelRatio);
/// Notes how long one frame's work took (the benchmark reads these through the hook).
void noteFrameTime(double milliseconds);

} // namespace browser
} // namespace engine
