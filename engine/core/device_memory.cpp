// The device's memory size, the low-memory subscribers and the unload request count. Everything
// here runs on the main thread, as the platform delivers its events there.
#include "engine/core/device_memory.h"

#include <map>
#include <vector>

namespace engine::device_memory {
namespace {

int g_systemMemoryMB = 4096; // a mid-range phone until the platform says otherwise
std::map<Subscription, std::function<void()>> g_lowMemoryHandlers;
Subscription g_nextSubscription = 1;
int g_warnings = 0;
std::uint64_t g_unloadRequests = 0;

} // namespace

int systemMemoryMB() {
    return g_systemMemoryMB;
}
void setSystemMemoryMB(int megabytes) {
    g_systemMemoryMB = megabytes;
}

Subscription subscribeLowMemory(std::function<void()> handler) {
    Subscription s = g_nextSubscription++;
    g_lowMemoryHandlers.emplace(s, std::move(handler));
    return s;
}

void unsubscribeLowMemory(Subscription subscription) {
    g_lowMemoryHandlers.erase(subscription);
}

void raiseLowMemory() {
    ++g_warnings;
    // A handler may deactivate its own object (and so unsubscribe) or wake another one.
    std::vector<Subscription> order;
    for (const auto& [s, handler] : g_lowMemoryHandlers)
        order.push_back(s);
    for (Subscription s : order) {
        auto it = g_lowMemoryHandlers.find(s);
        if (it == g_lowMemoryHandlers.end()) continue;
        std::function<void()> handler = it->second; // survives its own unsubscription
        handler();
    }
}

int lowMemoryWarnings() {
    return g_warnings;
}

void unloadUnusedAssets() {
    ++g_unloadRequests;
}
std::uint64_t unloadRequests() {
    return g_unloadRequests;
}

} // namespace engine::device_memory
