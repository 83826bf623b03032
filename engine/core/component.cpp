// Component services that forward to the world: enabling, sequences, delayed calls and
// operations by name.
#include "engine/core/component.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

// Forwards a component's requests to its world, passing itself along as the owner of sequences and
// delayed calls. An operation started or called by name is first resolved through the type info,
// by name and argument kind, and its argument coerced before it runs. Failures found on the way
// are logged and returned as 0 or false, not thrown.
World& Component::world() const {
    return m_object->world();
}

std::string_view Component::typeName() const {
    return m_type ? std::string_view(m_type->name) : "Component";
}

void Component::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // The new flag is already stored here, even with no object, an inactive hierarchy or a pending
    // destroy; only the world's enable and disable steps are skipped.
    if (!m_object || !m_object->activeInHierarchy() || m_destroyRequested) return;
    if (enabled) {
        // A component that was disabled until now may not have been created yet, and creation has
        // to come before enabling.
        if (!m_created) world().createComponent(this);
        world().enableComponent(this);
    } else if (m_activeAndEnabled) {
        world().disableComponent(this);
    }
}

bool Component::isActiveAndEnabled() const {
    return m_activeAndEnabled;
}

SequenceId Component::startSequence(Sequence sequence) {
    if (!m_object->activeInHierarchy()) {
        log::error("cannot start a sequence on inactive object " + m_object->path());
        return 0;
    }
    return world().startSequence(this, std::move(sequence));
}

SequenceId Component::startSequence(std::string_view name, const Arg& arg) {
    const OpInfo* op = m_type ? m_type->op(name, argKind(arg)) : nullptr;
    // A plain operation of that name counts as missing here, since it has no sequence to build.
    if (!op || !op->sequence) {
        log::error(std::string(typeName()) + " has no sequence named " + std::string(name));
        return 0;
    }
    auto a = coerceArg(arg, *op);
    if (!a) {
        log::error(std::string(typeName()) + "." + std::string(name) + " takes " + argText(*op));
        return 0;
    }
    // Checked before the sequence is built; this path goes straight to the world, past the same
    // check in the other overload.
    if (!m_object->activeInHierarchy()) {
        log::error("cannot start sequence " + std::string(name) + " on inactive object " + m_object->path());
        return 0;
    }
    // Unlike the overload for a ready-made Sequence, this one also hands the world the name.
    return world().startSequence(this, op->sequence(m_type->fromComponent(this), *a), std::string(name));
}

void Component::stopSequence(SequenceId id) {
    world().stopSequence(id);
}
void Component::stopSequence(std::string_view name) {
    world().stopSequences(this, name);
}
void Component::stopAllSequences() {
    world().stopSequences(this);
}

void Component::invoke(std::string_view name, float delay) {
    world().invoke(this, name, delay);
}
void Component::invokeRepeating(std::string_view name, float delay, float rate) {
    world().invoke(this, name, delay, rate);
}
void Component::cancelInvoke(std::string_view name) {
    world().cancelInvoke(this, name);
}
void Component::cancelInvoke() {
    world().cancelInvoke(this);
}
bool Component::isInvoking(std::string_view name) const {
    return world().isInvoking(this, name);
}

bool Component::callOperation(std::string_view name, const Arg& arg) {
    const OpInfo* op = m_type ? m_type->op(name, argKind(arg)) : nullptr;
    if (!op) {
        log::error(std::string(typeName()) + " has no operation named " + std::string(name));
        return false;
    }
    auto a = coerceArg(arg, *op);
    if (!a) {
        log::error(std::string(typeName()) + "." + std::string(name) + " takes " + argText(*op));
        return false;
    }
    // The name is resolved again there with the coerced argument; a refused start, for instance on
    // an inactive object, returns 0 and so becomes false.
    if (op->sequence) return startSequence(name, *a) != 0;
    op->call(m_type->fromComponent(this), *a);
    return true;
}

} // namespace engine
