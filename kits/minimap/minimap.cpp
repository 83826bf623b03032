// The minimap's parts, its mapping from the world to the screen and the markers. The map is
// drawn as texture views (engine/ui) so the road picture can turn under the arrow; the roads are
// painted once and again only when a level's surfaces come or go.
#include "kits/minimap/minimap.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace kits {

namespace {

// Frames between searches for a followed object by tag while none is active: a search walks the
// whole scene.
constexpr int kSearchEvery = 15;

// Only the horizontal part of the forward axis counts, so climbing a ramp does not change the
// heading.
float headingOf(const engine::SceneObject& o) {
    engine::Vec3 f = o.forward();
    // A marker laid flat on the map (facing straight up or down) heads where its top points.
    if (std::abs(f.x) < 1e-6f && std::abs(f.z) < 1e-6f) f = o.up();
    // Neither axis has a horizontal part to measure, so the heading falls back to north.
    if (std::abs(f.x) < 1e-6f && std::abs(f.z) < 1e-6f) return 0;
    // With x before z the angle starts at +Z and grows towards +X. Facing west, (-1, 0, 0), atan2
    // gives -90 and the next line makes it 270.
    const float degrees = std::atan2(f.x, f.z) * engine::kRad2Deg;
    return degrees < 0 ? degrees + 360 : degrees;
}

// An object already asked to be destroyed counts as gone even while its reference still resolves.
bool usable(const engine::SceneObject* o) {
    return o && o->activeInHierarchy() && !o->destroyRequested();
}

// Anchors on opposite corners with no added size make the part cover its parent, so it follows
// when the map is resized.
engine::Rect* fill(engine::SceneObject& o) {
    auto* r = o.addComponent<engine::Rect>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->size = {0, 0};
    return r;
}

// Every condition given must hold. A rule with none matches nothing; without the first test it
// would put a marker on every object of the scene. An empty name needs no test of its own, since
// every string starts with the empty one.
bool matches(const MarkerRule& rule, const engine::SceneObject& o) {
    if (rule.tag.empty() && rule.component.empty() && rule.name.empty()) return false;
    if (!rule.tag.empty() && o.tag != rule.tag) return false;
    if (!o.name.starts_with(rule.name)) return false;
    if (rule.component.empty()) return true;
    return std::any_of(o.components().begin(), o.components().end(),
                       [&](const auto& c) { return c->type() && c->type()->name == rule.component; });
}

} // namespace

void MarkerRule::describe(engine::TypeBuilder<MarkerRule>& t) {
    t.field("tag", &MarkerRule::tag)
        .field("component", &MarkerRule::component)
        .field("name", &MarkerRule::name)
        .field("shape", &MarkerRule::shape)
        .field("color", &MarkerRule::color)
        .field("size", &MarkerRule::size);
}

// ---- showing ---------------------------------------------------------------------------------

void Minimap::hide() {
    object().setActive(false);
}

void Minimap::show() {
    object().setActive(true);
}

// Asks about the whole hierarchy, while show() sets only this object's own flag, so this stays
// false under an inactive parent.
bool Minimap::shown() const {
    return object().activeInHierarchy();
}

// Nothing is repainted: the next lateUpdate() reads the flag and turns either the picture or the
// arrow.
void Minimap::setNorthUp(bool on) {
    northUp = on;
}

void Minimap::toggleNorthUp() {
    northUp = !northUp;
}

// ---- mapping ---------------------------------------------------------------------------------

engine::SceneObject* Minimap::followed() {
    // The explicit target wins as soon as it is usable, then the object found earlier, and only
    // then is the scene searched. The first search runs at once because the wait starts at 0; one
    // that finds nothing is followed by 15 calls that return null before the next.
    if (usable(target.get())) return target.get();
    if (usable(m_found.get())) return m_found.get();
    if (targetTag.empty() || m_searchWait-- > 0) return nullptr;
    m_searchWait = kSearchEvery;
    m_found = world().findWithTag(targetTag);
    return m_found.get();
}

// Never searches: it relies on the object that followed() last stored in m_found, and gives north
// while there is none.
float Minimap::heading() const {
    if (usable(target.get())) return headingOf(*target);
    if (usable(m_found.get())) return headingOf(*m_found);
    return 0;
}

float Minimap::mapRotation() const {
    return northUp ? 0 : -heading();
}

engine::Vec2 Minimap::mapSize() const {
    const engine::ScreenRect r = engine::screenRectOf(object());
    return {r.width, r.height};
}

// A width in metres of zero or less gives a scale of 0, which puts every point at the map's centre
// instead of dividing by zero.
float Minimap::pixelsPerMetre() const {
    return metresAcross > 0 ? mapSize().x / metresAcross : 0;
}

engine::Vec2 Minimap::mapPoint(engine::Vec3 world) const {
    // An object found earlier may have gone inactive since, so it is tested again below; without a
    // usable object the map is centred on the world's origin.
    const engine::SceneObject* t = usable(target.get()) ? target.get() : m_found.get();
    const engine::Vec3 centre = usable(t) ? t->position() : engine::Vec3{};
    const float ppm = pixelsPerMetre();
    // North-up first: east is right, north is up (the canvas's y grows downwards)...
    const engine::Vec2 p{(world.x - centre.x) * ppm, -(world.z - centre.z) * ppm};
    // ...then turned with the picture, clockwise by the map's rotation.
    const float a = mapRotation() * engine::kDeg2Rad, c = std::cos(a), s = std::sin(a);
    // Heading east with the map heading-up, the rotation is -90, so c is 0 and s is -1. A point 10
    // pixels to the east, (10, 0), becomes (0, -10), straight up and thus ahead.
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

engine::Vec2 Minimap::keepOnMap(engine::Vec2 p, float inset, bool& onEdge) const {
    const engine::Vec2 half = mapSize() * 0.5f;
    onEdge = false;
    if (round) {
        // The smaller half is the radius, and an inset larger than it leaves a limit of 0 rather
        // than a negative one.
        const float limit = std::max(0.0f, std::min(half.x, half.y) - inset);
        const float d = std::sqrt(p.x * p.x + p.y * p.y);
        if (d <= limit) return p;
        onEdge = true;
        // Scaling the whole vector keeps the marker's direction from the centre. With a limit of
        // 92, a point at (184, 0) lands on (92, 0).
        return d > 0 ? p * (limit / d) : p;
    }
    const engine::Vec2 limit{std::max(0.0f, half.x - inset), std::max(0.0f, half.y - inset)};
    // Each axis is clamped by itself, so on a square map a point at (150, -30) with limits of 92
    // goes to (92, -30): it slides along the edge and its direction changes.
    const engine::Vec2 q{std::clamp(p.x, -limit.x, limit.x), std::clamp(p.y, -limit.y, limit.y)};
    onEdge = !(q == p);
    return q;
}

// ---- parts and markers -----------------------------------------------------------------------

void Minimap::build() {
    // Called from onStart(), lateUpdate() and addMarker(), whichever comes first; the flag keeps
    // the parts from being made twice. Colours, arrow size and the round shape are copied into the
    // parts here, once.
    if (m_built) return;
    m_built = true;
    engine::World& w = world();
    engine::SceneObject* map = w.createObject("MapView", &object());
    fill(*map);
    m_mapView = map->addComponent<engine::TextureView>();
    m_mapView->round = round;
    m_mapView->color = engine::Color::white();

    engine::SceneObject* frame = w.createObject("Frame", &object());
    fill(*frame);
    m_frame = frame->addComponent<engine::TextureView>();
    m_frame->picture = framePicture(round);
    m_frame->color = frameColor;

    // Markers go over the frame, so one kept on the edge is never hidden by it.
    m_markerLayer = w.createObject("Markers", &object());
    fill(*m_markerLayer);

    // Made last, so the arrow comes after the markers among the map's children. It is given only a
    // size and no position, since the followed object is the map's centre.
    engine::SceneObject* arrow = w.createObject("Arrow", &object());
    auto* r = arrow->addComponent<engine::Rect>();
    r->size = {arrowSize, arrowSize};
    m_arrow = arrow->addComponent<engine::TextureView>();
    m_arrow->picture = markerPicture(MarkerShape::Arrow);
    m_arrow->color = arrowColor;
}

// Runs once per map. Objects created later get no marker from the rules; they need a call to
// addMarker().
void Minimap::scanScene() {
    m_scanned = true;
    m_roads.collect(world(), layers);
    if (markerRules.empty()) return;
    // Gathered first: adding markers makes objects, which a walk over the scene must not meet.
    std::vector<std::pair<engine::SceneObject*, const MarkerRule*>> found;
    world().forEachObject([&](engine::SceneObject& o) {
        // The map's own parts are objects of the scene too, and a broad rule could otherwise mark
        // them.
        if (o.isDescendantOf(&object())) return;
        for (const MarkerRule& rule : markerRules)
            if (matches(rule, o)) {
                // Returning here gives an object only its first matching rule. The stored pointers
                // stay valid because markerRules is not changed before they are used.
                found.emplace_back(&o, &rule);
                return;
            }
    });
    // Later markers draw over earlier ones: the first rules' markers are made last, so the next
    // checkpoint is not hidden under the finish when both sit on the same stretch of the edge.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    // Rules sit side by side in one vector, so comparing their addresses compares their list
    // order. For rules A, B, C the markers are made C, B, A, and objects of the same rule keep the
    // order of the walk.
    for (auto [o, rule] : found)
        addMarker(*o, MarkerStyle{rule->shape, rule->color, rule->size, false});
}

engine::SceneObject* Minimap::addMarker(engine::SceneObject& follow, const MarkerStyle& style) {
    build();
    // One marker per object: an existing one keeps its view and its place in the drawing order,
    // and only its style changes.
    auto it = std::find_if(m_markers.begin(), m_markers.end(),
                           [&](const MapMarker& m) { return m.follows.get() == &follow; });
    if (it == m_markers.end()) {
        MapMarker m;
        m.follows = &follow;
        engine::SceneObject* view = world().createObject("Marker " + follow.name, m_markerLayer.get());
        view->addComponent<engine::Rect>();
        view->addComponent<engine::TextureView>();
        view->setActive(false); // placed, and shown if its object is active, at the map's next update
        m.view = view;
        m_markers.push_back(std::move(m));
        // push_back may move the vector's storage, so the iterator is taken afresh.
        it = m_markers.end() - 1;
    }
    it->style = style;
    auto* rect = it->view->getComponent<engine::Rect>();
    rect->size = {style.size, style.size};
    auto* picture = it->view->getComponent<engine::TextureView>();
    picture->picture = markerPicture(style.shape);
    picture->color = style.color;
    return it->view.get();
}

void Minimap::removeMarker(const engine::SceneObject& follow) {
    auto it = std::find_if(m_markers.begin(), m_markers.end(),
                           [&](const MapMarker& m) { return m.follows.get() == &follow; });
    if (it == m_markers.end()) return;
    // The view may already have been destroyed by someone else; the entry is dropped either way.
    if (it->view) world().destroy(it->view.get());
    m_markers.erase(it);
}

// The pointer leads into m_markers, so adding or removing a marker, or the clean-up in
// lateUpdate(), can invalidate it.
const MapMarker* Minimap::markerFor(const engine::SceneObject& follow) const {
    for (const MapMarker& m : m_markers)
        if (m.follows.get() == &follow) return &m;
    return nullptr;
}

// Needs a live view, which lateUpdate() ensures by dropping dead markers first. While the object
// is inactive, position and onEdge keep their last values.
void Minimap::place(MapMarker& m) {
    const bool visible = usable(m.follows.get());
    if (visible) {
        // An inset of half the marker's size keeps the whole picture on the map, not just its
        // middle.
        m.position = keepOnMap(mapPoint(m.follows->position()), m.style.size * 0.5f, m.onEdge);
        m.view->getComponent<engine::Rect>()->position = m.position;
        // The heading is measured from north, so the map's own turn is added: an object heading 90
        // on a map turned by -90 points straight up.
        m.view->getComponent<engine::TextureView>()->rotation =
            m.style.turnsWithObject ? headingOf(*m.follows) + mapRotation() : 0;
    }
    if (m.view->activeSelf() != visible) m.view->setActive(visible);
}

// ---- every frame -----------------------------------------------------------------------------

void Minimap::onStart() {
    build();
    if (!m_scanned) scanScene();
}

void Minimap::lateUpdate() {
    build();
    if (!m_scanned) scanScene();
    // Also true before the first paint, so the picture is set before the view is aimed at it.
    if (m_roads.stale()) {
        m_roads.paint(layers, groundColor, texelsPerMetre, margin);
        m_mapView->picture = m_roads.texture();
    }
    // Comes before everything that uses the heading or the centre, because followed() refreshes
    // the m_found they read. With nothing to follow, the view keeps its last centre and span.
    if (engine::SceneObject* t = followed()) {
        const engine::Vec2 size = mapSize();
        const engine::Vec2 area = m_roads.size();
        m_mapView->center = m_roads.uvOf(t->position());
        // The span is the share of the picture that shows: 260 metres of a 520 metre picture is
        // 0.5. The height is scaled by the map's own proportions, so a metre is equally long both
        // ways on screen.
        m_mapView->span = {metresAcross / area.x,
                           size.x > 0 ? metresAcross * size.y / size.x / area.y : metresAcross / area.y};
    }
    m_mapView->rotation = mapRotation();
    m_arrow->rotation = northUp ? heading() : 0;
    // A marker goes when its object or its view is gone. One whose object is merely inactive stays
    // in the list, and place() hides it.
    m_markers.erase(std::remove_if(m_markers.begin(), m_markers.end(),
                                   [&](const MapMarker& m) {
                                       if (m.follows && !m.follows->destroyRequested() && m.view)
                                           return false;
                                       if (m.view) world().destroy(m.view.get());
                                       return true;
                                   }),
                    m_markers.end());
    for (MapMarker& m : m_markers)
        place(m);
}

void Minimap::describe(engine::TypeBuilder<Minimap>& t) {
    t.field("target", &Minimap::target)
        .field("targetTag", &Minimap::targetTag)
        .field("northUp", &Minimap::northUp)
        .field("round", &Minimap::round)
        .field("metresAcross", &Minimap::metresAcross)
        .field("layers", &Minimap::layers)
        .field("groundColor", &Minimap::groundColor)
        .field("texelsPerMetre", &Minimap::texelsPerMetre)
        .field("margin", &Minimap::margin)
        .field("frameColor", &Minimap::frameColor)
        .field("arrowColor", &Minimap::arrowColor)
        .field("arrowSize", &Minimap::arrowSize)
        .field("markerRules", &Minimap::markerRules);
    t.op("hide", &Minimap::hide)
        .op("show", &Minimap::show)
        .op("setNorthUp", &Minimap::setNorthUp)
        .op("toggleNorthUp", &Minimap::toggleNorthUp);
}

void registerMinimapTypes() {
    engine::registerUiTypes();
    engine::registerRenderTypes();
    engine::registerRecord<MapLayer>("MinimapLayer");
    // The two records are the element types of the map's layers and markerRules fields.
    engine::registerRecord<MarkerRule>("MinimapMarkerRule");
    engine::registerComponent<Minimap>("Minimap");
}

} // namespace kits
