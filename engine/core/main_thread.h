// Work handed to the main thread by threads of outside services (an SDK's completion handler runs
// wherever the SDK likes). Everything of the game runs on the main thread, so such work waits in
// one queue until the next frame begins, and no lock is needed anywhere else.
#pragma once

#include <functional>

namespace engine::main_thread {

/// True on the thread that runs the frames (the one that started the program).
bool isCurrent();
/// Runs `task` on the main thread: at once when called there, else at the start of the next frame.
void post(std::function<void()> task);
/// Runs the tasks other threads posted, in the order they were posted. The frame loop calls it
/// first thing in every frame.
void runPosted();

} // namespace engine::main_thread
