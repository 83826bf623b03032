// The device's memory as game code sees it: its size, the system's low-memory warning and the
// request to drop what is not in use. The platform fills in the size and raises the warning; a
// headless run takes the size from --device-memory, so small phones can be tried on a desktop.
#pragma once

#include <cstdint>
#include <functional>

namespace engine::device_memory {

/// Memory of the device in megabytes.
int systemMemoryMB();
void setSystemMemoryMB(int megabytes);

using Subscription = std::uint64_t;
/// Calls `handler` on every low-memory warning until unsubscribed. Main thread only.
Subscription subscribeLowMemory(std::function<void()> handler);
void unsubscribeLowMemory(Subscription subscription);
/// Delivers a low-memory warning to every subscriber, in the order they subscribed. A handler
/// may subscribe or unsubscribe while it runs; the change counts from the next warning.
void raiseLowMemory();
int lowMemoryWarnings(); ///< warnings raised so far in this run

/// Asks every system that keeps copies of assets (GPU textures and meshes) to drop the ones no
/// longer in use; they are built again when next needed, so a later scene never misses one.
void unloadUnusedAssets();
/// Counts the requests; a system compares it with the count it last acted on.
std::uint64_t unloadRequests();

} // namespace engine::device_memory
