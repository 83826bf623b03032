// Bindings are checked when the scene loads (type, operation and argument must exist and fit),
// so a click can only fail when its target was destroyed since.
#include "engine/core/binding.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Operations get their receiver as void*, and bindingReceiver hands out the SceneObject itself for
// a type that is no component, so the casts here must stay casts to exactly SceneObject*.
struct SceneObjectOps {
    static void setActive(void* o, const Arg& a) {
        // std::get throws on any other alternative; the Bool kind this operation is registered
        // with and the coercion in invoke() come before it.
        static_cast<SceneObject*>(o)->setActive(std::get<bool>(a));
    }
    static void show(void* o, const Arg&) { static_cast<SceneObject*>(o)->setActive(true); }
    static void hide(void* o, const Arg&) { static_cast<SceneObject*>(o)->setActive(false); }
};

/// Names the "Transform" type in the registry; its fields are read and written on the object itself.
struct TransformFields {};

// Turns an authored value into an Arg. Lists go one level deep: elements are read with inList set,
// which refuses null and nested arrays.
Arg readArg(const FieldSource& s, bool inList = false) {
    switch (s.kind()) {
    case FieldSource::Kind::Bool:
        return s.asBool();
    case FieldSource::Kind::Number:
        // The number's form picks the kind: 3 becomes an int, 2.5 a float, and that kind later
        // takes part in choosing the operation.
        return s.isInteger() ? Arg(static_cast<int>(s.asNumber())) : Arg(static_cast<float>(s.asNumber()));
    case FieldSource::Kind::String:
        return s.asString();
    case FieldSource::Kind::Null:
        if (inList) break;
        // A null gives an empty Arg, which invoke() treats as "use the event's value".
        return {};
    case FieldSource::Kind::Array: {
        if (inList) break;
        // Several arguments, in order: ["Level", "Score", 3].
        ArgList list;
        for (std::size_t i = 0; i < s.size(); ++i) {
            list.push_back(*toScalar(readArg(*s.element(i), true)));
        }
        return list;
    }
    default:
        break;
    }
    // fail() throws, so no path leaves the function without a value.
    s.fail(inList ? "an int, float, bool or string in the argument list"
                  : "an int, float, bool or string argument, or a list of them");
}

} // namespace

// Repeated calls are harmless: "SceneObject" is added first and its presence ends a later call.
void registerCoreTypes() {
    Registry& r = Registry::global();
    if (r.find("SceneObject")) return;
    TypeInfo& t = r.add("SceneObject", typeid(SceneObject));
    t.ops.push_back({"SetActive", ArgKind::Bool, &SceneObjectOps::setActive, {}});
    t.ops.push_back({"Show", ArgKind::None, &SceneObjectOps::show, {}});
    t.ops.push_back({"Hide", ArgKind::None, &SceneObjectOps::hide, {}});
    // An object's placement, for scenarios: `expect field bike Transform.position.x > 10`.
    TypeBuilder<SceneObject>(r.add("Transform", typeid(TransformFields)))
        .property<Vec3>("position", &SceneObject::position, &SceneObject::setPosition)
        .property<Vec3>("eulerAngles", &SceneObject::eulerAngles, &SceneObject::setEulerAngles)
        .property<Vec3>("localPosition", &SceneObject::localPosition, &SceneObject::setLocalPosition)
        .property<Vec3>("localEulerAngles", &SceneObject::localEulerAngles, &SceneObject::setLocalEulerAngles)
        .property<Vec3>("localScale", &SceneObject::localScale, &SceneObject::setLocalScale);
}

// The pointer loses its type here, so fromComponent must produce the one the type's operations
// cast back to.
void* bindingReceiver(SceneObject& object, const TypeInfo& type) {
    if (!type.isComponent) return &object;
    Component* c = object.getComponent(type);
    return c ? type.fromComponent(c) : nullptr;
}

namespace {
// Gives the owning object rather than the component, so the binding's own type may differ:
// "type:Foo" with type "SceneObject" and op "Hide" hides the object that carries Foo.
SceneObject* liveTarget(const std::string& typeName) {
    const TypeInfo* t = Registry::global().find(typeName);
    World* world = World::current();
    Component* c = t && world ? world->findObjectOfType(*t) : nullptr;
    return c ? &c->object() : nullptr;
}
} // namespace

void Binding::invoke(const Arg& eventValue) const {
    SceneObject* o = liveType.empty() ? target.get() : liveTarget(liveType);
    if (!o) {
        // A service that is not running (a scene opened on its own, without the splash that starts
        // it) is expected; a target that vanished is not.
        if (liveType.empty())
            log::warning("binding " + type + "." + op + " skipped: its target is gone");
        else
            log::info("binding " + type + "." + op + " skipped: no live " + liveType);
        return;
    }
    const TypeInfo* t = Registry::global().find(type);
    // An authored argument wins over the event: a slider firing 0.5 on a binding with arg 3 passes
    // 3.
    const Arg& given = argKind(arg) == ArgKind::None ? eventValue : arg;
    const OpInfo* info = t ? t->op(op, argKind(given)) : nullptr;
    void* receiver = t ? bindingReceiver(*o, *t) : nullptr;
    if (!info || !receiver) {
        log::error("binding " + type + "." + op + " on " + o->path() + " has no receiver");
        return;
    }
    auto a = coerceArg(given, *info);
    // Helps when the event's value does not fit: arg is then empty, so an operation without a
    // parameter can still run.
    if (!a) a = coerceArg(arg, *info);
    if (!a) {
        log::error("binding " + type + "." + op + " takes " + argText(*info));
        return;
    }
    // A sequence is owned by a component and started by name, so it goes through the component
    // instead of the plain call.
    if (info->sequence) {
        auto* c = static_cast<Component*>(o->getComponent(*t));
        c->startSequence(op, *a);
    } else {
        info->call(receiver, *a);
    }
}

// A binding that cannot run logs and returns, so the later ones still get their turn. Targets are
// resolved one by one, so an earlier operation can remove a later one's target.
void invokeAll(const std::vector<Binding>& bindings, const Arg& eventValue) {
    // Copy first: a handler may replace the list (e.g. a panel rebuilt by its own button).
    std::vector<Binding> copy = bindings;
    for (const Binding& b : copy)
        b.invoke(eventValue);
}

void FieldTraits<Binding>::read(Binding& out, const FieldSource& s) {
    if (s.kind() != FieldSource::Kind::Object) s.fail("a binding {\"target\", \"type\", \"op\", \"arg\"}");
    auto typeSrc = s.member("type");
    auto opSrc = s.member("op");
    auto targetSrc = s.member("target");
    if (!typeSrc || !opSrc || !targetSrc) s.fail("a binding with \"target\", \"type\" and \"op\"");
    s.forEachMember([](std::string_view name, const FieldSource& v) {
        if (name != "target" && name != "type" && name != "op" && name != "arg")
            v.fail("one of \"target\", \"type\", \"op\", \"arg\"");
    });
    readField(out.type, *typeSrc);
    readField(out.op, *opSrc);
    const TypeInfo* t = Registry::global().find(out.type);
    if (!t) typeSrc->fail("a registered type (no type named \"" + out.type + "\")");
    // Checked by name alone first, so a misspelt operation is reported at "op" and not as an
    // unsuitable argument.
    if (!t->op(out.op))
        opSrc->fail("an operation of " + out.type + " (no operation named \"" + out.op + "\")");
    out.arg = {};
    auto argSrc = s.member("arg");
    if (argSrc) out.arg = readArg(*argSrc);
    const OpInfo* info = t->op(out.op, argKind(out.arg));
    // Without an authored argument there is nothing to check yet; the event's value is coerced
    // when the binding fires.
    if (argSrc && !coerceArg(out.arg, *info)) argSrc->fail("an argument of " + argText(*info));
    const TypeInfo* type = t;
    out.liveType.clear();
    // rfind with position 0 tests for the prefix alone, and 5 is its length: "type:Foo" leaves
    // "Foo". The early return leaves target as it is, since invoke() ignores it once liveType is
    // set.
    if (targetSrc->kind() == FieldSource::Kind::String && targetSrc->asString().rfind("type:", 0) == 0) {
        out.liveType = targetSrc->asString().substr(5);
        const TypeInfo* live = Registry::global().find(out.liveType);
        if (!live || !live->isComponent) targetSrc->fail("\"type:\" and a registered component type");
        return;
    }
    targetSrc->deferObject(
        [&out, type](SceneObject* o) {
            out.target = o;
            return o && bindingReceiver(*o, *type) != nullptr;
        },
        "an object with a " + out.type + " component");
}

void FieldTraits<Binding>::copy(const Binding& from, Binding& to, const RefRemap& remap) {
    // The full assignment comes first, as it would overwrite a remapped target. liveType needs no
    // remapping, being a name looked up at firing.
    to = from;
    FieldTraits<Ref<SceneObject>>::copy(from.target, to.target, remap);
}

} // namespace engine
