// What a header needs to declare a type's registration hook (`static void describe(TypeBuilder<T>&)`)
// or a field type of its own (a FieldTraits specialisation), without the whole registry. The files
// that register a type include engine/core/registry.h.
#pragma once

namespace engine {

struct TypeInfo;
struct RefRemap;
class FieldSource;

template <class T>
class TypeBuilder;

/// How a C++ type reads from authored data and copies with remapping (engine/core/registry.h).
template <class T, class = void>
struct FieldTraits;

/// The copy of a field that holds no references: a plain assignment.
template <class T>
struct PlainCopy {
    static void copy(const T& from, T& to, const RefRemap&) { to = from; }
};

} // namespace engine
