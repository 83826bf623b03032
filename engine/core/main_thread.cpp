// The queue of work posted from other threads; a mutex guards it because posting is the one thing
// other threads do.
#include "engine/core/main_thread.h"

#include <mutex>
#include <thread>
#include <vector>

namespace engine::main_thread {
namespace {

// Static initialisation runs on the thread that starts the program, before main().
const std::thread::id g_mainThread = std::this_thread::get_id();

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
};
Queue& queue() {
    static Queue q;
    return q;
}

} // namespace

bool isCurrent() {
    return std::this_thread::get_id() == g_mainThread;
}

void post(std::function<void()> task) {
    if (isCurrent()) {
        task();
        return;
    }
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.tasks.push_back(std::move(task));
}

void runPosted() {
    std::vector<std::function<void()>> tasks;
    {
        Queue& q = queue();
        std::lock_guard lock(q.mutex);
        tasks.swap(q.tasks);
    }
    for (auto& task : tasks)
        task();
}

} // namespace engine::main_thread
