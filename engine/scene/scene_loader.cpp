// The scene loader. Scene files live in content/scenes/NAME.json and look like this:
//
//   {
//     "include":   ["markers"],            // shared template files: content/templates/markers.json
//     "objects":   [ OBJECT, ... ],        // the scene's roots, created in this order
//     "templates": [ OBJECT, ... ]         // copied at run time, never live; found by their name
//   }
//
//   OBJECT = {
//     "name": "Canvas",                     // the only required key; not empty, no '/'
//     "id": "canvas",                       // a handle for "#canvas" references, unique in the load
//     "tag": "Untagged",
//     "active": true,
//     "transform": { "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1] },
//     "components": [ { "type": "SomeType", "enabled": true, "someField": 3, "target": "/Canvas/Panel" } ],
//     "children": [ OBJECT, ... ]
//   }
//
// Rotations are Euler angles in degrees. A component's keys other than "type" are the fields its
// type registered (registry.h says how each C++ type is written); "enabled" is understood for every
// component unless the type has a field of that name. References to objects and components are
// "/Root/Child" paths from the scene root or "#id" (scene objects and template objects alike);
// lists of references are arrays of those; asset fields name an asset of content/assets. A shared
// template file holds only "templates" and "include". Comments are allowed; a key given twice in
// one object is an error. The loader registers the engine's own types (registerCoreTypes), so
// bindings to "SceneObject" operations work without the app doing anything first.
//
// Loading is all or nothing: everything is built detached (no lifecycle call runs), references are
// resolved once the whole scene and its included templates exist, and any unknown key, type,
// field or operation, wrong value or dangling reference stops the load with one line naming the
// file, the JSON path and what was expected.
#include "engine/scene/scene_loader.h"

#include "engine/core/binding.h"
#include "engine/core/registry.h"

#include <unordered_map>
#include <vector>

namespace engine {
namespace {

// Deeper than any authored hierarchy; stops a runaway file before it exhausts the stack.
constexpr int kMaxDepth = 128;

class PreparedJsonScene final : public PreparedScene {
public:
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::vector<std::unique_ptr<SceneObject>> templates;

    void instantiate(World& world) override {
        // Templates first: a component's creation call may already copy one.
        for (auto& t : templates) {
            std::string name = t->name;
            world.addTemplate(std::move(name), std::move(t));
        }
        templates.clear();
        for (auto& r : roots)
            world.attach(std::move(r));
        roots.clear();
    }
};

// Paths are looked up with the string_view held in the file, without a temporary string.
struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class SceneBuilder final : public JsonSourceHost {
public:
    SceneBuilder(World& world, const TemplateLibrary* library) : m_world(world), m_library(library) {}

    std::unique_ptr<PreparedScene> build(std::unique_ptr<JsonDocument> scene) {
        const JsonDocument& doc = *scene;
        m_docs.push_back(std::move(scene));
        m_scene = std::make_unique<PreparedJsonScene>();
        readFile(doc, false);
        resolve();
        return std::move(m_scene);
    }

    void deferObject(const JsonSource& at, std::function<bool(SceneObject*)> assign,
                     std::string expected) override {
        std::string_view ref = at.value().string();
        if (ref.empty() || (ref[0] != '/' && ref[0] != '#'))
            at.fail("a reference to " + expected + " (\"/Path/To/Object\" or \"#id\")");
        m_deferred.push_back({std::move(assign), std::move(expected), &at.document(), &at.value()});
    }

    std::shared_ptr<Asset> asset(const JsonSource& at, std::type_index type,
                                 std::string_view typeName) override {
        std::string expected = "the name of a " + std::string(typeName) + " asset";
        if (!at.value().isString()) at.fail(expected);
        std::shared_ptr<Asset> a = m_world.assets().find(type, at.value().string());
        if (!a) at.fail(expected);
        return a;
    }

private:
    struct Place {
        const JsonDocument* doc;
        const JsonValue* node;
        std::string text() const {
            std::string p = jsonPath(doc->root(), node);
            return (p.empty() ? "the top level" : p) + " of " + doc->displayName;
        }
    };
    struct IdEntry {
        SceneObject* object;
        Place place;
    };
    struct Deferred {
        std::function<bool(SceneObject*)> assign;
        std::string expected;
        const JsonDocument* doc;
        const JsonValue* node;
    };

    [[noreturn]] void failAt(const JsonDocument& doc, const JsonValue& node, std::string_view expected) {
        JsonSource(doc, node, this).fail(expected);
    }
    [[noreturn]] void failKey(const JsonDocument& doc, const JsonValue& member, std::string_view expected) {
        JsonSource at(doc, member, this);
        throw LoadError(at.where() + "expected " + std::string(expected) + ", found the key " +
                        quoteJson(member.key()));
    }

    void readFile(const JsonDocument& doc, bool templateFile) {
        const JsonValue& root = doc.root();
        if (!root.isObject())
            failAt(doc, root,
                   templateFile ? "a template file {\"templates\": [...]}" : "a scene {\"objects\": [...]}");
        for (const JsonValue& v : root) {
            std::string_view key = v.key();
            if (key == "include") {
                readIncludes(doc, v);
            } else if (key == "templates") {
                if (!v.isArray()) failAt(doc, v, "an array of template objects");
                for (const JsonValue& t : v)
                    addTemplate(doc, t);
            } else if (key == "objects" && !templateFile) {
                if (!v.isArray()) failAt(doc, v, "an array of objects");
                m_scene->roots.reserve(m_scene->roots.size() + v.size());
                for (const JsonValue& o : v)
                    m_scene->roots.push_back(buildObject(doc, o, 0));
            } else {
                failKey(doc, v,
                        templateFile ? "one of the keys templates, include"
                                     : "one of the keys objects, templates, include");
            }
        }
    }

    void readIncludes(const JsonDocument& doc, const JsonValue& list) {
        if (!list.isArray()) failAt(doc, list, "an array of template file names");
        std::string folder = m_library ? m_library->displayDir : "content/templates";
        for (const JsonValue& e : list) {
            std::string_view name = e.string();
            if (!m_library || !isPlainContentName(name) ||
                m_library->names.find(name) == m_library->names.end())
                failAt(doc, e, "the name of a file in " + folder);
            if (!m_included.insert(std::string(name)).second) continue; // already pulled in (or being read)
            std::string file = std::string(name) + ".json";
            auto included = readJsonDocument(m_library->dir / file, folder + "/" + file);
            const JsonDocument& ref = *included;
            m_docs.push_back(std::move(included));
            readFile(ref, true);
        }
    }

    void addTemplate(const JsonDocument& doc, const JsonValue& t) {
        auto object = buildObject(doc, t, 0);
        const JsonValue& nameNode = *t.find("name");
        auto [it, fresh] = m_templateNames.emplace(nameNode.string(), Place{&doc, &nameNode});
        if (!fresh)
            failAt(doc, nameNode,
                   "a template name used once (it is also the name at " + it->second.text() + ")");
        m_scene->templates.push_back(std::move(object));
    }

    std::unique_ptr<SceneObject> buildObject(const JsonDocument& doc, const JsonValue& j, int depth) {
        if (!j.isObject()) failAt(doc, j, "an object {\"name\": ..., \"components\": [...]}");
        const JsonValue* nameNode = j.find("name");
        if (!nameNode) failAt(doc, j, "an object with a \"name\"");
        std::string_view name = nameNode->string();
        if (name.empty() || name.find('/') != std::string_view::npos)
            failAt(doc, *nameNode, "a name that is not empty and has no '/'");

        std::unique_ptr<SceneObject> object = m_world.createDetached(std::string(name));
        const JsonValue* components = nullptr;
        const JsonValue* children = nullptr;
        for (const JsonValue& v : j) {
            std::string_view key = v.key();
            if (key == "name") {
                continue;
            } else if (key == "id") {
                addId(doc, v, object.get());
            } else if (key == "tag") {
                if (!v.isString()) failAt(doc, v, "a tag name");
                object->tag = std::string(v.string());
            } else if (key == "active") {
                if (!v.isBool()) failAt(doc, v, "true or false");
                object->setActive(v.boolean());
            } else if (key == "transform") {
                readTransform(doc, v, *object);
            } else if (key == "components") {
                components = &v;
            } else if (key == "children") {
                children = &v;
            } else {
                failKey(doc, v,
                        "one of the object keys name, id, tag, active, transform, components, children");
            }
        }
        if (components) readComponents(doc, *components, *object);
        if (children) {
            if (!children->isArray()) failAt(doc, *children, "an array of child objects");
            if (depth + 1 >= kMaxDepth)
                failAt(doc, *children, "at most " + std::to_string(kMaxDepth) + " levels of nested objects");
            for (const JsonValue& c : *children)
                object->addDetachedChild(buildObject(doc, c, depth + 1));
        }
        return object;
    }

    void addId(const JsonDocument& doc, const JsonValue& v, SceneObject* object) {
        if (v.string().empty()) failAt(doc, v, "an id string");
        auto [it, fresh] = m_ids.emplace(v.string(), IdEntry{object, {&doc, &v}});
        if (!fresh) failAt(doc, v, "an id used once (it is also the id at " + it->second.place.text() + ")");
    }

    // Three numbers straight from the tree; anything else goes through the registry's reader,
    // which words the error.
    template <class T>
    T readTriple(const JsonDocument& doc, const JsonValue& v) {
        T out{};
        if (v.isArray() && v.size() == 3 && v[0].isNumber() && v[1].isNumber() && v[2].isNumber()) {
            if constexpr (std::is_same_v<T, Quat>)
                return Quat::euler(Vec3{static_cast<float>(v[0].number()), static_cast<float>(v[1].number()),
                                        static_cast<float>(v[2].number())});
            else
                return T{static_cast<float>(v[0].number()), static_cast<float>(v[1].number()),
                         static_cast<float>(v[2].number())};
        }
        JsonSource src(doc, v, this);
        readField(out, src);
        return out;
    }

    void readTransform(const JsonDocument& doc, const JsonValue& t, SceneObject& object) {
        if (!t.isObject()) failAt(doc, t, "a transform {\"position\", \"rotation\", \"scale\"}");
        for (const JsonValue& v : t) {
            std::string_view key = v.key();
            if (key == "position")
                object.setLocalPosition(readTriple<Vec3>(doc, v));
            else if (key == "rotation")
                object.setLocalRotation(readTriple<Quat>(doc, v));
            else if (key == "scale")
                object.setLocalScale(readTriple<Vec3>(doc, v));
            else
                failKey(doc, v, "one of the transform keys position, rotation, scale");
        }
    }

    void readComponents(const JsonDocument& doc, const JsonValue& list, SceneObject& object) {
        if (!list.isArray()) failAt(doc, list, "an array of components");
        for (const JsonValue& c : list) {
            if (!c.isObject()) failAt(doc, c, "a component {\"type\": ..., fields...}");
            const JsonValue* typeNode = c.find("type");
            if (!typeNode) failAt(doc, c, "a component with a \"type\"");
            const TypeInfo* type = Registry::global().find(typeNode->string());
            if (!type || !type->isComponent)
                failAt(doc, *typeNode, "the name of a registered component type");
            if (!type->create)
                failAt(doc, *typeNode, "a component type that can be added (" + type->name + " is abstract)");

            Component* component = object.addComponent(*type);
            void* target = type->fromComponent(component);
            for (const JsonValue& v : c) {
                std::string_view key = v.key();
                if (key == "type") continue;
                if (const FieldInfo* f = type->field(key)) {
                    JsonSource src(doc, v, this);
                    f->read(target, src);
                } else if (key == "enabled") {
                    if (!v.isBool()) failAt(doc, v, "true or false");
                    component->setEnabled(v.boolean());
                } else {
                    failKey(doc, v, "a field of " + type->name + fieldList(*type));
                }
            }
        }
    }

    static std::string fieldList(const TypeInfo& type) {
        std::string out = " (";
        for (const FieldInfo& f : type.fields)
            out += f.name + ", ";
        return out + "enabled)";
    }

    void resolve() {
        for (Deferred& d : m_deferred) {
            std::string_view ref = d.node->string();
            SceneObject* target = nullptr;
            const char* why = nullptr;
            if (ref[0] == '#') {
                auto it = m_ids.find(ref.substr(1));
                if (it != m_ids.end()) target = it->second.object;
                why = "no object has that id";
            } else {
                target = byPath(ref);
                why = "no object of the scene has that path";
            }
            JsonSource at(*d.doc, *d.node, this);
            if (!target) throw LoadError(at.errorText(d.expected) + " (" + why + ")");
            if (!d.assign(target)) at.fail(d.expected);
        }
        m_deferred.clear();
    }

    SceneObject* byPath(std::string_view path) {
        if (!m_pathsIndexed) {
            // Indexed once, on the first path reference, so resolving stays linear in the file.
            m_pathsIndexed = true;
            std::string prefix;
            for (auto& root : m_scene->roots)
                indexPaths(*root, prefix);
        }
        auto it = m_paths.find(path);
        return it == m_paths.end() ? nullptr : it->second;
    }

    void indexPaths(SceneObject& object, std::string& prefix) {
        std::size_t mark = prefix.size();
        prefix += '/';
        prefix += object.name;
        m_paths.emplace(prefix, &object); // the first of same-named siblings wins, as World::find does
        for (const auto& child : object.children())
            indexPaths(*child, prefix);
        prefix.resize(mark);
    }

    World& m_world;
    const TemplateLibrary* m_library;
    std::vector<std::unique_ptr<JsonDocument>> m_docs; // kept until references are resolved
    std::unique_ptr<PreparedJsonScene> m_scene;
    std::unordered_map<std::string_view, IdEntry> m_ids; // keys point into m_docs
    std::unordered_map<std::string_view, Place> m_templateNames;
    std::unordered_map<std::string, SceneObject*, PathHash, std::equal_to<>> m_paths;
    bool m_pathsIndexed = false;
    std::vector<Deferred> m_deferred;
    std::set<std::string, std::less<>> m_included;
};

} // namespace

bool isPlainContentName(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

std::unique_ptr<PreparedScene> buildScene(World& world, std::unique_ptr<JsonDocument> scene,
                                          const TemplateLibrary* templates) {
    registerCoreTypes(); // bindings may name the engine's own "SceneObject" operations
    std::string file = scene->displayName;
    try {
        SceneBuilder builder(world, templates);
        return builder.build(std::move(scene));
    } catch (const LoadError&) {
        throw;
    } catch (const std::exception& e) {
        // A registry mistake (say, an unregistered record type) still names the file.
        throw LoadError(file + ": " + e.what());
    }
}

std::unique_ptr<PreparedScene> prepareSceneText(World& world, std::string_view text, std::string displayName,
                                                std::string& error, const TemplateLibrary* templates) {
    try {
        return buildScene(world, parseJsonDocument(text, std::move(displayName)), templates);
    } catch (const LoadError& e) {
        error = e.what();
        return nullptr;
    }
}

} // namespace engine
