// The scheduler of timed sequences and delayed calls. Sequences resume in the order they were
// started; delayed calls run in order of due time, ties in the order they were scheduled.
// Parents awaiting a child are resumed from here, never from the child's final suspend, so a
// long run of sequences that finish at once cannot deepen the stack.
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

#include <algorithm>

namespace engine {

// ---- awaitables ----

Sequence::promise_type::Suspend Sequence::promise_type::await_transform(WaitSeconds w) {
    wait = WaitKind::GameSeconds;
    // std::max keeps its first argument unless the second is greater, so a negative or NaN wait
    // counts as 0; the frame stamp still holds it until a later frame.
    until = world->time().time + std::max(0.0f, w.seconds);
    frame = world->time().frameCount;
    return {};
}

Sequence::promise_type::Suspend Sequence::promise_type::await_transform(WaitRealSeconds w) {
    wait = WaitKind::RealSeconds;
    until = world->time().realtime + std::max(0.0f, w.seconds);
    frame = world->time().frameCount;
    return {};
}

Sequence::promise_type::Suspend Sequence::promise_type::await_transform(WaitFrame) {
    wait = WaitKind::Frame;
    frame = world->time().frameCount;
    return {};
}

Sequence::promise_type::Suspend Sequence::promise_type::await_transform(WaitUntilDone w) {
    wait = WaitKind::Operation;
    operation = w.operation ? w.operation->shared_from_this() : nullptr;
    frame = world->time().frameCount;
    return {};
}

Sequence::promise_type::ChildAwait Sequence::promise_type::await_transform(Sequence child) {
    // The child's first stretch runs inside this call. An empty child, or one that finishes there,
    // gives id 0: await_ready is then true and the parent carries on without suspending.
    SequenceId id = world->adoptChild(*this, std::move(child));
    if (id == 0) return {true};
    wait = WaitKind::Child;
    this->child = id;
    return {false};
}

// ---- sequences ----

SequenceId World::startSequence(Component* owner, Sequence sequence, std::string name) {
    if (!sequence.valid()) return 0;
    Sequence::Handle h = sequence.release();
    auto& p = h.promise();
    p.world = this;
    p.owner = owner;
    p.id = m_nextSequenceId++;
    // Register the entry before the first resume: resume() finds it by id, and the body may stop
    // itself at once.
    m_sequenceIndex[p.id] = m_sequences.size();
    m_sequences.push_back({h, owner, std::move(name), p.id, 0, false, false});
    SequenceId id = p.id;
    resume(id);
    return isRunning(id) ? id : id; // the id stays valid for stop() even when finished at once
}

SequenceId World::adoptChild(Sequence::promise_type& parent, Sequence child) {
    if (!child.valid()) return 0;
    SequenceId id = startSequence(parent.owner, std::move(child));
    SequenceEntry* e = entry(id);
    if (!e) return 0; // finished at once
    // The link is set only after the child's first stretch. Until then parent is 0, so a child
    // that finishes at once ends the climb in resume() instead of resuming a parent that is still
    // running.
    e->parent = parent.id;
    return id;
}

// Null for an unknown id and for a finished entry whose slot is not yet dropped. The pointer leads
// into m_sequences, so look it up again after anything that may start a sequence.
World::SequenceEntry* World::entry(SequenceId id) {
    auto it = m_sequenceIndex.find(id);
    if (it == m_sequenceIndex.end()) return nullptr;
    SequenceEntry& e = m_sequences[it->second];
    return e.handle ? &e : nullptr;
}

bool World::isRunning(SequenceId id) const {
    auto it = m_sequenceIndex.find(id);
    return it != m_sequenceIndex.end() && m_sequences[it->second].handle && !m_sequences[it->second].stopped;
}

std::size_t World::runningSequenceCount() const {
    std::size_t n = 0;
    for (const auto& e : m_sequences)
        if (e.handle && !e.stopped) ++n;
    return n;
}

void World::resume(SequenceId id) {
    // Resume this sequence; when it finishes and a parent waits on it, resume the parent, and so
    // on up the chain, iteratively.
    while (id) {
        SequenceEntry* e = entry(id);
        if (!e || e->stopped) return;
        // While this is set, finishEntry only flags the entry, because a coroutine frame must not
        // be destroyed while its body executes.
        e->running = true;
        Sequence::Handle h = e->handle;
        h.promise().wait = Sequence::WaitKind::None;
        h.resume();
        e = entry(id); // the vector may have grown
        if (!e) return;
        e->running = false;
        // A body that threw is at its final suspend, so it counts as done: the error is logged,
        // the entry finished, and a waiting parent still goes on.
        if (auto err = h.promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& ex) {
                log::error("sequence of " + (e->owner ? e->owner->object().path() : std::string("?")) +
                           " failed: " + ex.what());
            } catch (...) {
                log::error("sequence failed with an unknown error");
            }
            e->stopped = true;
        }
        if (!h.done() && !e->stopped) return;
        // A sequence stopped halfway leaves its parent alone; one that reached its end passes
        // control up.
        SequenceId parent = e->stopped && !h.done() ? 0 : e->parent;
        finishEntry(id);
        id = parent;
    }
}

// Destroys the coroutine frame but keeps the slot, so that indices held by loops and by
// m_sequenceIndex stay right until stepSequences compacts the vector.
void World::finishEntry(SequenceId id) {
    auto it = m_sequenceIndex.find(id);
    if (it == m_sequenceIndex.end()) return;
    SequenceEntry& e = m_sequences[it->second];
    if (e.running) {
        e.stopped = true; // destroyed when its resume returns
        return;
    }
    if (e.handle) {
        e.handle.destroy();
        e.handle = {};
    }
    e.stopped = true;
}

bool World::ready(const Sequence::promise_type& p) const {
    using K = Sequence::WaitKind;
    // A wait begun in frame 10 is not looked at before frame 11, which keeps a loop of zero waits
    // to one turn per frame.
    if (p.wait != K::Child && m_time.frameCount <= p.frame) return false;
    switch (p.wait) {
    case K::None:
    case K::Frame:
        return true;
    case K::GameSeconds:
        return m_time.time >= p.until - kTimeEpsilon;
    case K::RealSeconds:
        return m_time.realtime >= p.until - kTimeEpsilon;
    case K::Operation:
        return !p.operation || p.operation->isDone;
    case K::Child:
        return false; // resumed by the child's completion
    }
    return false;
}

// A sequence may stop itself from inside its body; it is then only flagged, and resume() destroys
// it once the body suspends or returns.
void World::stopSequence(SequenceId id) {
    SequenceEntry* e = entry(id);
    if (!e) return;
    // A child goes down with its parent.
    for (auto& other : m_sequences)
        if (other.handle && other.parent == id && !other.stopped) stopSequence(other.id);
    if (e->running)
        e->stopped = true;
    else
        finishEntry(id);
}

void World::stopSequences(const Component* owner, std::string_view name) {
    for (std::size_t i = 0; i < m_sequences.size(); ++i) {
        SequenceEntry& e = m_sequences[i];
        if (!e.handle || e.stopped || e.owner != owner) continue;
        if (!name.empty() && e.name != name) continue;
        stopSequence(e.id);
    }
}

void World::stepSequences() {
    // Sequences started during the pass lie beyond n; startSequence has already run their first
    // stretch, so they wait for the next pass.
    const std::size_t n = m_sequences.size();
    for (std::size_t i = 0; i < n; ++i) {
        SequenceEntry& e = m_sequences[i];
        if (!e.handle || e.stopped || e.running) continue;
        if (!ready(e.handle.promise())) continue;
        resume(e.id);
    }
    // Drop finished entries, keeping start order.
    std::size_t out = 0;
    for (std::size_t i = 0; i < m_sequences.size(); ++i) {
        SequenceEntry& e = m_sequences[i];
        if (e.stopped && e.handle && !e.running) {
            e.handle.destroy();
            e.handle = {};
        }
        if (!e.handle) {
            m_sequenceIndex.erase(e.id);
            continue;
        }
        // out is the next slot to fill: of A, a finished one and C, C moves from 2 to 1 and its
        // index entry follows. The test avoids moving an entry onto itself.
        if (out != i) m_sequences[out] = std::move(e);
        m_sequenceIndex[m_sequences[out].id] = out;
        ++out;
    }
    m_sequences.resize(out);
}

// ---- delayed calls ----

void World::invoke(Component* owner, std::string_view op, float delay, float repeatRate) {
    const OpInfo* info = owner->type() ? owner->type()->op(op, ArgKind::None) : nullptr;
    if (!info || info->arg != ArgKind::None) {
        log::error(std::string(owner->typeName()) + " has no operation without argument named " +
                   std::string(op));
        return;
    }
    if (repeatRate == 0) {
        log::warning("repeat rate 0 for " + std::string(op) + ": called once");
        repeatRate = -1;
    }
    m_delayed.push_back(
        {owner, std::string(op), m_time.time + std::max(0.0f, delay), repeatRate, m_delayedOrder++});
}

// Only flags the entries, because stepDelayedCalls may be holding indices into m_delayed; it
// erases the flagged ones at its end.
void World::cancelInvoke(const Component* owner, std::string_view op) {
    for (auto& d : m_delayed)
        if (d.owner == owner && (op.empty() || d.op == op)) d.cancelled = true;
}

bool World::isInvoking(const Component* owner, std::string_view op) const {
    for (const auto& d : m_delayed)
        if (!d.cancelled && d.owner == owner && (op.empty() || d.op == op)) return true;
    return false;
}

void World::stepDelayedCalls() {
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < m_delayed.size(); ++i)
        if (!m_delayed[i].cancelled && m_delayed[i].due <= m_time.time + kTimeEpsilon) due.push_back(i);
    std::sort(due.begin(), due.end(), [this](std::size_t a, std::size_t b) {
        const auto &x = m_delayed[a], &y = m_delayed[b];
        return x.due != y.due ? x.due < y.due : x.order < y.order;
    });
    // Calls scheduled while these run are appended (indices stay put) and wait for a later frame;
    // a call cancelled by an earlier one of this frame does not run.
    for (std::size_t i : due) {
        DelayedCall& d = m_delayed[i];
        if (d.cancelled) continue;
        // Copied before the call, since the operation may schedule another one, which can
        // reallocate m_delayed and leave d dangling.
        Component* owner = d.owner;
        std::string op = d.op;
        if (d.repeat > 0) {
            // Counted from the old due time, not from the clock, so a late frame causes no drift:
            // due at 1.0 with a rate of 0.5 and run at 1.02, the call is next due at 1.5. An entry
            // runs at most once per pass, however late it is.
            d.due += d.repeat;
            d.order = m_delayedOrder++;
        } else {
            // Flagged before the call, so isInvoking() already passes over this entry while its
            // operation runs, and the operation may schedule itself again.
            d.cancelled = true;
        }
        if (const OpInfo* info = owner->type()->op(op, ArgKind::None))
            info->call(owner->type()->fromComponent(owner), Arg{});
    }
    m_delayed.erase(
        std::remove_if(m_delayed.begin(), m_delayed.end(), [](const DelayedCall& d) { return d.cancelled; }),
        m_delayed.end());
}

} // namespace engine
