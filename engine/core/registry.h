// The component registry: every component and record type lists its fields (by their authored
// names) and its bindable operations here, next to its class. One table serves scene loading,
// template copies, button and slider bindings, delayed calls and sequences by name, and the
// scenario runner. Headers that only declare a type's `describe` include registry_fwd.h; the file
// that defines it includes this one.
#pragma once

#include "engine/core/component.h"
#include "engine/core/field_source.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/core/sequence.h"
#include "engine/core/value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Component;
class SceneObject;
class Asset;

/// Old object/component → its copy, used when a template subtree is copied.
struct RefRemap {
    std::unordered_map<const Tracked*, Tracked*> map;
    Tracked* find(const Tracked* t) const {
        auto it = map.find(t);
        return it == map.end() ? nullptr : it->second;
    }
};

struct FieldInfo {
    std::string name;
    std::function<void(void*, const FieldSource&)> read;
    std::function<void(const void*, void*, const RefRemap&)> copy;
    std::function<std::optional<Scalar>(const void*)> get; // empty for non-scalar fields
    /// Int, float, bool and string fields (and enumerations, as ints) can be written by name;
    /// `kind` says what `set` takes (None: the field is not writable this way).
    ArgKind kind = ArgKind::None;
    std::function<void(void*, const Scalar&)> set;
    /// Vector fields name their float components ("xyz"); empty for other fields.
    std::string_view components;
    std::function<float(const void*, std::size_t)> getComponent;
    std::function<void(void*, std::size_t, float)> setComponent;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(void*, const Arg&)> call;
    std::function<Sequence(void*, const Arg&)> sequence; // set when the operation is a sequence
    std::vector<ArgKind> params;                         // what each argument is, when `arg` is List
};

struct StaticFieldInfo {
    std::string name;
    std::function<Scalar()> get;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;
    bool isComponent = false;
    std::uint8_t wants = 0;                             // per-frame calls it overrides
    std::function<std::unique_ptr<Component>()> create; // components
    std::function<void*(Component*)> fromComponent;     // Component* → T* as void*
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<StaticFieldInfo> staticFields;
    std::vector<OpInfo> staticOps;

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
    /// The operation `n` that takes an argument of kind `given` (ints and floats convert), so
    /// overloads such as SetCoins() and SetCoins(int) can share a name; else the first named `n`.
    const OpInfo* op(std::string_view n, ArgKind given) const;
    const StaticFieldInfo* staticField(std::string_view n) const;
    const OpInfo* staticOp(std::string_view n) const;
    bool isA(const TypeInfo& other) const;
};

/// Converts an argument to what an operation takes; ints and floats convert into each other.
std::optional<Arg> coerceArg(const Arg& given, ArgKind wanted);
/// The same for operation `op`, whose several arguments must match its parameters one by one.
std::optional<Arg> coerceArg(const Arg& given, const OpInfo& op);
/// "an int", or for several arguments "(a string, a string, an int)", for error lines.
std::string argText(const OpInfo& op);

class Registry {
public:
    static Registry& global();
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    template <class T>
    const TypeInfo* find() const {
        return find(std::type_index(typeid(T)));
    }
    TypeInfo& add(std::string name, std::type_index type);
    std::vector<const TypeInfo*> all() const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> m_byName;
    std::unordered_map<std::type_index, TypeInfo*> m_byType;
};

// ---- how each C++ type reads from authored data and copies with remapping ----

template <class T>
void readField(T& out, const FieldSource& src) {
    FieldTraits<T>::read(out, src);
}
template <class T>
void copyField(const T& from, T& to, const RefRemap& remap) {
    FieldTraits<T>::copy(from, to, remap);
}

template <>
struct FieldTraits<bool> : PlainCopy<bool> {
    static void read(bool& out, const FieldSource& s) {
        if (s.kind() != FieldSource::Kind::Bool) s.fail("a boolean");
        out = s.asBool();
    }
    static std::optional<Scalar> get(const bool& v) { return Scalar(v); }
};

template <>
struct FieldTraits<int> : PlainCopy<int> {
    static void read(int& out, const FieldSource& s) {
        if (s.kind() != FieldSource::Kind::Number || !s.isInteger()) s.fail("an integer");
        double d = s.asNumber();
        if (d < -2147483648.0 || d > 2147483647.0) s.fail("a 32-bit integer");
        out = static_cast<int>(d);
    }
    static std::optional<Scalar> get(const int& v) { return Scalar(v); }
};

/// The number `s` holds as a float; fails for a non-number, or one past a float's range (1e39 would
/// turn into infinity and poison whatever it sizes or moves).
float readFloatNumber(const FieldSource& s);

template <>
struct FieldTraits<float> : PlainCopy<float> {
    static void read(float& out, const FieldSource& s) { out = readFloatNumber(s); }
    static std::optional<Scalar> get(const float& v) { return Scalar(v); }
};

template <>
struct FieldTraits<double> : PlainCopy<double> {
    static void read(double& out, const FieldSource& s) {
        if (s.kind() != FieldSource::Kind::Number) s.fail("a number");
        out = s.asNumber();
    }
    static std::optional<Scalar> get(const double& v) { return Scalar(static_cast<float>(v)); }
};

template <>
struct FieldTraits<std::string> : PlainCopy<std::string> {
    static void read(std::string& out, const FieldSource& s) {
        if (s.kind() != FieldSource::Kind::String) s.fail("a string");
        out = s.asString();
    }
    static std::optional<Scalar> get(const std::string& v) { return Scalar(v); }
};

/// Enumerations are authored as their integer value.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCopy<E> {
    static void read(E& out, const FieldSource& s) {
        int v = 0;
        FieldTraits<int>::read(v, s);
        out = static_cast<E>(v);
    }
    static std::optional<Scalar> get(const E& v) { return Scalar(static_cast<int>(v)); }
};

/// Reads an optional member of an authored definition into `out`; false (and `out` untouched)
/// when the member is absent or null.
template <class T>
bool readMember(const FieldSource& def, std::string_view name, T& out) {
    auto m = def.member(name);
    if (!m || m->kind() == FieldSource::Kind::Null) return false;
    readField(out, *m);
    return true;
}

/// Reads `count` numbers from an array into `out`.
void readNumbers(const FieldSource& s, float* out, std::size_t count, std::string_view expected);

template <>
struct FieldTraits<Vec2> : PlainCopy<Vec2> {
    static void read(Vec2& out, const FieldSource& s) { readNumbers(s, &out.x, 2, "[x, y]"); }
};
template <>
struct FieldTraits<Vec3> : PlainCopy<Vec3> {
    static void read(Vec3& out, const FieldSource& s) { readNumbers(s, &out.x, 3, "[x, y, z]"); }
};
/// Rotations are authored as Euler angles in degrees.
template <>
struct FieldTraits<Quat> : PlainCopy<Quat> {
    static void read(Quat& out, const FieldSource& s) {
        Vec3 e;
        readNumbers(s, &e.x, 3, "Euler angles [x, y, z] in degrees");
        out = Quat::euler(e);
    }
};
/// Colours: "#RRGGBB", "#RRGGBBAA" (any HTML colour text) or [r, g, b] / [r, g, b, a] in 0..1.
template <>
struct FieldTraits<Color> : PlainCopy<Color> {
    static void read(Color& out, const FieldSource& s);
    static std::optional<Scalar> get(const Color& c);
};

/// A reference reads as the path of its object ("/Root/Child"), or "" once the target is gone, so
/// scenarios can tell whether it is set ("expect field PATH Type.ref != \"\"").
std::string referencePath(const SceneObject* object);
std::string referencePath(const Component* component);

template <>
struct FieldTraits<Ref<SceneObject>> {
    static void read(Ref<SceneObject>& out, const FieldSource& s);
    static void copy(const Ref<SceneObject>& from, Ref<SceneObject>& to, const RefRemap& remap);
    static std::optional<Scalar> get(const Ref<SceneObject>& v) { return Scalar(referencePath(v.get())); }
};

/// Reference to a component: the path names its object, which must carry one of that type. Code
/// that shows others only a declaration of its component type declares FieldTraits<Ref<ThatType>>
/// itself and defines it with these two, where the type is complete.
template <class C>
void readComponentRef(Ref<C>& out, const FieldSource& s) {
    if (s.kind() == FieldSource::Kind::Null) {
        out.reset();
        return;
    }
    const TypeInfo* t = Registry::global().find<C>();
    std::string expected = std::string("an object with a ") + (t ? t->name : "matching") + " component";
    s.deferObject(
        [&out](SceneObject* o) {
            C* c = o ? o->getComponent<C>() : nullptr;
            out = c;
            return c != nullptr;
        },
        expected);
}
template <class C>
void copyComponentRef(const Ref<C>& from, Ref<C>& to, const RefRemap& remap) {
    Tracked* t = remap.find(static_cast<const Tracked*>(from.get()));
    to = t ? Ref<C>(static_cast<C*>(static_cast<Component*>(t))) : from;
}

template <class C>
requires std::is_base_of_v<Component, C>
struct FieldTraits<Ref<C>> {
    static void read(Ref<C>& out, const FieldSource& s) { readComponentRef(out, s); }
    static void copy(const Ref<C>& from, Ref<C>& to, const RefRemap& remap) {
        copyComponentRef(from, to, remap);
    }
    static std::optional<Scalar> get(const Ref<C>& v) {
        return Scalar(referencePath(static_cast<const Component*>(v.get())));
    }
};

/// Shared assets (materials, textures, clips, meshes) by catalogue name.
template <class A>
requires std::is_base_of_v<Asset, A>
struct FieldTraits<std::shared_ptr<A>> : PlainCopy<std::shared_ptr<A>> {
    static void read(std::shared_ptr<A>& out, const FieldSource& s) {
        if (s.kind() == FieldSource::Kind::Null) {
            out.reset();
            return;
        }
        out = std::static_pointer_cast<A>(s.asset(typeid(A), A::kAssetType));
    }
};

template <class U>
struct FieldTraits<std::vector<U>> {
    static void read(std::vector<U>& out, const FieldSource& s) {
        if (s.kind() != FieldSource::Kind::Array) s.fail("an array");
        out.clear();
        out.resize(s.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            auto e = s.element(i);
            if constexpr (std::is_same_v<U, bool>) {
                bool b = false;
                FieldTraits<bool>::read(b, *e);
                out[i] = b;
            } else {
                FieldTraits<U>::read(out[i], *e);
            }
        }
    }
    static void copy(const std::vector<U>& from, std::vector<U>& to, const RefRemap& remap) {
        to.resize(from.size());
        for (std::size_t i = 0; i < from.size(); ++i) {
            if constexpr (std::is_same_v<U, bool>) {
                to[i] = from[i];
            } else {
                FieldTraits<U>::copy(from[i], to[i], remap);
            }
        }
    }
};

/// Reads and copies a record (a plain struct registered with registerRecord) through its fields.
void readRecord(const TypeInfo& type, void* record, const FieldSource& s);
void copyRecord(const TypeInfo& type, const void* from, void* to, const RefRemap& remap);
const TypeInfo& recordType(std::type_index type);

template <class T, class>
struct FieldTraits {
    static_assert(std::is_class_v<T>, "no FieldTraits for this field type");
    static void read(T& out, const FieldSource& s) { readRecord(recordType(typeid(T)), &out, s); }
    static void copy(const T& from, T& to, const RefRemap& remap) {
        copyRecord(recordType(typeid(T)), &from, &to, remap);
    }
};

template <class T, class = void>
struct HasScalarGet : std::false_type {};
template <class T>
struct HasScalarGet<T, std::void_t<decltype(FieldTraits<T>::get(std::declval<const T&>()))>>
    : std::true_type {};

template <class T>
struct ArgOf;
template <>
struct ArgOf<void> {
    static constexpr ArgKind kind = ArgKind::None;
};
template <>
struct ArgOf<int> {
    static constexpr ArgKind kind = ArgKind::Int;
};
template <>
struct ArgOf<float> {
    static constexpr ArgKind kind = ArgKind::Float;
};
template <>
struct ArgOf<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
};
template <>
struct ArgOf<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
};

/// What a field of type T is written from by name: a scalar of kind `kind`, converted by `from`.
template <class T, class = void>
struct WritableScalar {
    static constexpr ArgKind kind = ArgKind::None;
};
template <class T>
struct WritableScalar<T, std::enable_if_t<std::is_same_v<T, int> || std::is_same_v<T, float> ||
                                          std::is_same_v<T, bool> || std::is_same_v<T, std::string>>> {
    static constexpr ArgKind kind = ArgOf<T>::kind;
    static T from(const Scalar& s) { return std::get<T>(s); }
};
template <class E>
struct WritableScalar<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr ArgKind kind = ArgKind::Int;
    static E from(const Scalar& s) { return static_cast<E>(std::get<int>(s)); }
};

/// Vectors whose float components a field path can name ("position.x").
template <class T>
struct VectorComponents {
    static constexpr std::string_view names{};
};
template <>
struct VectorComponents<Vec2> {
    static constexpr std::string_view names = "xy";
};
template <>
struct VectorComponents<Vec3> {
    static constexpr std::string_view names = "xyz";
};

/// Calls `fn` with the elements of an already checked argument list.
template <class T, class... A, std::size_t... I>
void callWithList(T* obj, void (T::*fn)(A...), const ArgList& list, std::index_sequence<I...>) {
    (obj->*fn)(std::get<std::remove_cvref_t<A>>(list[I])...);
}

/// Fills a TypeInfo with fields and operations of T (a component or a record).
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    /// A data member of T or of one of its bases.
    template <class F, class B>
    requires std::is_base_of_v<B, T> TypeBuilder& field(std::string name, F B::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.read = [member](void* obj, const FieldSource& s) { readField(static_cast<T*>(obj)->*member, s); };
        f.copy = [member](const void* from, void* to, const RefRemap& remap) {
            copyField(static_cast<const T*>(from)->*member, static_cast<T*>(to)->*member, remap);
        };
        if constexpr (HasScalarGet<F>::value) {
            f.get = [member](const void* obj) {
                return FieldTraits<F>::get(static_cast<const T*>(obj)->*member);
            };
        }
        if constexpr (WritableScalar<F>::kind != ArgKind::None) {
            f.kind = WritableScalar<F>::kind;
            f.set = [member](void* obj, const Scalar& v) {
                static_cast<T*>(obj)->*member = WritableScalar<F>::from(v);
            };
        }
        if constexpr (!VectorComponents<F>::names.empty()) {
            f.components = VectorComponents<F>::names;
            f.getComponent = [member](const void* obj, std::size_t i) {
                return (&(static_cast<const T*>(obj)->*member).x)[i];
            };
            f.setComponent = [member](void* obj, std::size_t i, float v) {
                (&(static_cast<T*>(obj)->*member).x)[i] = v;
            };
        }
        m_info.fields.push_back(std::move(f));
        return *this;
    }

    /// A field read and written through accessors (e.g. a flag that must notify its component).
    template <class F, class G, class S>
    TypeBuilder& property(std::string name, G getter, S setter) {
        // The value is read into a local and handed to the setter; references resolve after the
        // whole file is read and would point at that local, so they need a real field.
        static_assert(std::is_trivially_copyable_v<F> || std::is_same_v<F, std::string>,
                      "properties hold plain values, not references");
        FieldInfo f;
        f.name = std::move(name);
        f.read = [setter](void* obj, const FieldSource& s) {
            F v{};
            readField(v, s);
            (static_cast<T*>(obj)->*setter)(v);
        };
        f.copy = [getter, setter](const void* from, void* to, const RefRemap&) {
            (static_cast<T*>(to)->*setter)((static_cast<const T*>(from)->*getter)());
        };
        if constexpr (HasScalarGet<F>::value) {
            f.get = [getter](const void* obj) {
                return FieldTraits<F>::get((static_cast<const T*>(obj)->*getter)());
            };
        }
        if constexpr (WritableScalar<F>::kind != ArgKind::None) {
            f.kind = WritableScalar<F>::kind;
            f.set = [setter](void* obj, const Scalar& v) {
                (static_cast<T*>(obj)->*setter)(WritableScalar<F>::from(v));
            };
        }
        if constexpr (!VectorComponents<F>::names.empty()) {
            f.components = VectorComponents<F>::names;
            f.getComponent = [getter](const void* obj, std::size_t i) {
                const F v = (static_cast<const T*>(obj)->*getter)();
                return (&v.x)[i];
            };
            f.setComponent = [getter, setter](void* obj, std::size_t i, float c) {
                F v = (static_cast<const T*>(obj)->*getter)();
                (&v.x)[i] = c;
                (static_cast<T*>(obj)->*setter)(v);
            };
        }
        m_info.fields.push_back(std::move(f));
        return *this;
    }

    TypeBuilder& op(std::string name, void (T::*fn)()) {
        OpInfo o{std::move(name),
                 ArgKind::None,
                 [fn](void* obj, const Arg&) { (static_cast<T*>(obj)->*fn)(); },
                 {}};
        m_info.ops.push_back(std::move(o));
        return *this;
    }
    template <class A>
    TypeBuilder& op(std::string name, void (T::*fn)(A)) {
        using V = std::remove_cvref_t<A>;
        OpInfo o{std::move(name),
                 ArgOf<V>::kind,
                 [fn](void* obj, const Arg& a) { (static_cast<T*>(obj)->*fn)(std::get<V>(a)); },
                 {}};
        m_info.ops.push_back(std::move(o));
        return *this;
    }
    /// An operation of several arguments; bindings author them as a list, ["Level", "Score", 3].
    template <class A, class B, class... Rest>
    TypeBuilder& op(std::string name, void (T::*fn)(A, B, Rest...)) {
        OpInfo o;
        o.name = std::move(name);
        o.arg = ArgKind::List;
        o.params = {ArgOf<std::remove_cvref_t<A>>::kind, ArgOf<std::remove_cvref_t<B>>::kind,
                    ArgOf<std::remove_cvref_t<Rest>>::kind...};
        o.call = [fn](void* obj, const Arg& a) {
            callWithList(static_cast<T*>(obj), fn, std::get<ArgList>(a),
                         std::make_index_sequence<2 + sizeof...(Rest)>{});
        };
        m_info.ops.push_back(std::move(o));
        return *this;
    }
    /// A sequence that bindings and startSequence(name) can start.
    TypeBuilder& op(std::string name, Sequence (T::*fn)()) {
        OpInfo o;
        o.name = std::move(name);
        o.sequence = [fn](void* obj, const Arg&) { return (static_cast<T*>(obj)->*fn)(); };
        m_info.ops.push_back(std::move(o));
        return *this;
    }
    template <class A>
    TypeBuilder& op(std::string name, Sequence (T::*fn)(A)) {
        using V = std::remove_cvref_t<A>;
        OpInfo o;
        o.name = std::move(name);
        o.arg = ArgOf<V>::kind;
        o.sequence = [fn](void* obj, const Arg& a) { return (static_cast<T*>(obj)->*fn)(std::get<V>(a)); };
        m_info.ops.push_back(std::move(o));
        return *this;
    }

    template <class F>
    TypeBuilder& staticField(std::string name, F* variable) {
        m_info.staticFields.push_back(
            {std::move(name), [variable] { return *FieldTraits<F>::get(*variable); }});
        return *this;
    }
    TypeBuilder& staticOp(std::string name, void (*fn)()) {
        m_info.staticOps.push_back({std::move(name), ArgKind::None, [fn](void*, const Arg&) { fn(); }, {}});
        return *this;
    }
    template <class A>
    TypeBuilder& staticOp(std::string name, void (*fn)(A)) {
        using V = std::remove_cvref_t<A>;
        m_info.staticOps.push_back(
            {std::move(name), ArgOf<V>::kind, [fn](void*, const Arg& a) { fn(std::get<V>(a)); }, {}});
        return *this;
    }

    TypeInfo& info() { return m_info; }

private:
    TypeInfo& m_info;
};

/// Registers component type T under `name`; T must have `static void describe(TypeBuilder<T>&)`.
/// A registered base class's fields and operations come first, as authored files expect.
template <class T, class Base = void>
const TypeInfo& registerComponent(std::string name) {
    Registry& r = Registry::global();
    if (const TypeInfo* existing = r.find<T>()) return *existing;
    TypeInfo& info = r.add(std::move(name), typeid(T));
    info.isComponent = true;
    if constexpr (!std::is_abstract_v<T>) {
        info.create = [] { return std::unique_ptr<Component>(new T()); };
        info.wants = lifecycleWants<T>();
    }
    info.fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
    if constexpr (!std::is_void_v<Base>) {
        const TypeInfo* b = r.find<Base>();
        info.base = b;
        if (b) {
            for (const FieldInfo& bf : b->fields) {
                FieldInfo f = bf;
                f.read = [inner = bf.read](void* obj, const FieldSource& s) {
                    inner(static_cast<Base*>(static_cast<T*>(obj)), s);
                };
                f.copy = [inner = bf.copy](const void* from, void* to, const RefRemap& m) {
                    inner(static_cast<const Base*>(static_cast<const T*>(from)),
                          static_cast<Base*>(static_cast<T*>(to)), m);
                };
                if (bf.get) {
                    f.get = [inner = bf.get](const void* obj) {
                        return inner(static_cast<const Base*>(static_cast<const T*>(obj)));
                    };
                }
                if (bf.set) {
                    f.set = [inner = bf.set](void* obj, const Scalar& v) {
                        inner(static_cast<Base*>(static_cast<T*>(obj)), v);
                    };
                }
                if (bf.getComponent) {
                    f.getComponent = [inner = bf.getComponent](const void* obj, std::size_t i) {
                        return inner(static_cast<const Base*>(static_cast<const T*>(obj)), i);
                    };
                    f.setComponent = [inner = bf.setComponent](void* obj, std::size_t i, float v) {
                        inner(static_cast<Base*>(static_cast<T*>(obj)), i, v);
                    };
                }
                info.fields.push_back(std::move(f));
            }
            for (const OpInfo& bo : b->ops) {
                OpInfo o = bo;
                if (bo.call)
                    o.call = [inner = bo.call](void* obj, const Arg& a) {
                        inner(static_cast<Base*>(static_cast<T*>(obj)), a);
                    };
                if (bo.sequence)
                    o.sequence = [inner = bo.sequence](void* obj, const Arg& a) {
                        return inner(static_cast<Base*>(static_cast<T*>(obj)), a);
                    };
                info.ops.push_back(std::move(o));
            }
        }
    }
    TypeBuilder<T> builder(info);
    T::describe(builder);
    return info;
}

/// Registers a plain record type (a struct held in a component's list field).
template <class T>
const TypeInfo& registerRecord(std::string name) {
    Registry& r = Registry::global();
    if (const TypeInfo* existing = r.find<T>()) return *existing;
    TypeInfo& info = r.add(std::move(name), typeid(T));
    TypeBuilder<T> builder(info);
    T::describe(builder);
    return info;
}

} // namespace engine
