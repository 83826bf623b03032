// Widget models without pointers: rich text, authored enum and sprite fields, and slider values
// (clamping, whole numbers, handlers only on change, the value passed to handlers).
#include "ui_fixture.h"

#include "engine/core/field_source.h"
#include "engine/core/registry.h"

#include <utility>

using namespace engine;
using uitest::Log;
using uitest::UiTest;

namespace {

/// A hand-built authored value: null, bool, number, string or an object of members.
class Src : public FieldSource {
public:
    using Members = std::vector<std::pair<std::string, std::shared_ptr<Src>>>;
    // A value built this way keeps the member defaults below, so it is null with the number 0 and
    // no members.
    Src() = default;
    // The one-argument constructors are left implicit so that plain literals turn into values
    // inside a member list, as "Arrow" does in {"name", "Arrow"}.
    Src(double n) : m_kind(Kind::Number), m_number(n) {}
    Src(const char* s) : m_kind(Kind::String), m_string(s) {}
    // Elements of an initializer list are const, so each value is copied into its own shared
    // object. Copying an object value later copies only the pointers, so both copies share the
    // same members.
    Src(std::initializer_list<std::pair<const char*, Src>> members) : m_kind(Kind::Object) {
        for (const auto& [k, v] : members)
            m_members.emplace_back(k, std::make_shared<Src>(v));
    }

    Kind kind() const override { return m_kind; }
    bool asBool() const override { return false; }
    double asNumber() const override { return m_number; }
    // A round trip through long long drops the fraction: 7.0 comes back equal, 2.5 comes back as 2
    // and differs. The cast is only defined for numbers that fit in long long. For a string or
    // null the number is 0 and the answer is true, so kind() has to be looked at first.
    bool isInteger() const override {
        return m_number == static_cast<double>(static_cast<long long>(m_number));
    }
    std::string asString() const override { return m_string; }
    // Lists are not modelled, so the size is 0 and there is no element to hand out.
    std::size_t size() const override { return 0; }
    std::unique_ptr<FieldSource> element(std::size_t) const override { return nullptr; }
    // Returns a copy the caller owns, or null when no member has that name. A value that is not an
    // object has no members and gives null too. If a name was written twice, the first one wins.
    std::unique_ptr<FieldSource> member(std::string_view name) const override {
        for (const auto& [k, v] : m_members)
            if (k == name) return std::make_unique<Src>(*v);
        return nullptr;
    }
    // Visits the members in the order they were written and passes the held values by reference,
    // so a handler must copy what it wants to keep longer than this source.
    void forEachMember(const std::function<void(std::string_view, const FieldSource&)>& fn) const override {
        for (const auto& [k, v] : m_members)
            fn(k, *v);
    }
    // The callback is dropped without being run, so a field that refers to a scene object is never
    // filled from this source.
    void deferObject(std::function<bool(SceneObject*)>, std::string) const override {}
    std::shared_ptr<Asset> asset(std::type_index, std::string_view) const override { return nullptr; }
    std::string errorText(std::string_view expected) const override {
        return "expected " + std::string(expected);
    }

private:
    Kind m_kind = Kind::Null;
    double m_number = 0;
    std::string m_string;
    Members m_members;
};

TEST(RichText, StripsKnownTagsAndKeepsEverythingElse) {
    // Each row is an input and the text expected from it. A hex colour counts with or without
    // quotes, while a named one leaves both its tags in place. A closing tag without an opening
    // one stays as text.
    const std::pair<const char*, const char*> cases[] = {
        {"<color=#FF0000>Level</color> <b>5</b>", "Level 5"},
        {"<b><i>Go</i></b><size=40>!</size>", "Go!"},
        {"<color=\"#00ff00\">quoted</color>", "quoted"},
        {"a < b > c", "a < b > c"},
        {"<u>under</u>", "<u>under</u>"},
        {"</b>stray close", "</b>stray close"},
        {"<color=red>named</color>", "<color=red>named</color>"},
        {"unclosed <b", "unclosed <b"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(stripRichText(in), out) << in;
}

TEST(RichText, RunsCarryColourAndWeightAndMergeWhenTheStyleRepeats) {
    Color grey{0.5f, 0.5f, 0.5f, 1};
    // The four runs are "Best " in grey, "12" in red and bold, "s" in red alone and " ok" back in
    // grey. The empty bold pair adds no run of its own.
    auto runs = parseRichText("Best <color=#FF0000><b>12</b>s</color><b></b> ok", grey);
    // Stops the test on a wrong count, since the lines below index up to 3.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0], (TextRun{"Best ", grey}));
    EXPECT_EQ(runs[1], (TextRun{"12", Color{1, 0, 0, 1}, true}));
    EXPECT_EQ(runs[2], (TextRun{"s", Color{1, 0, 0, 1}}));
    EXPECT_EQ(runs[3], (TextRun{" ok", grey}));

    World w;
    auto* t = w.createObject("t")->addComponent<Text>();
    t->text = "<b>5</b>";
    EXPECT_EQ(t->plainText(), "5");
    // The same text now comes back with its tags, so plainText() follows the flag without the text
    // being set again.
    t->richText = false;
    EXPECT_EQ(t->plainText(), "<b>5</b>");
}

TEST(UiFields, EnumsReadByNameAndSpritesLoadFromTheirDefinition) {
    // Has to come before the lookups, which use the result of find() directly.
    registerUiTypes();
    World w;
    auto* o = w.createObject("o");
    auto* text = o->addComponent<Text>();
    auto* image = o->addComponent<Image>();
    const FieldInfo* align = Registry::global().find<Text>()->field("alignment");
    const FieldInfo* fill = Registry::global().find<Image>()->field("fillMethod");
    ASSERT_TRUE(align && fill);

    align->read(text, Src("bottomRight"));
    EXPECT_EQ(text->alignment, TextAlignment::BottomRight);
    EXPECT_EQ(horizontalOf(text->alignment), HorizontalAlign::Right);
    EXPECT_EQ(verticalOf(text->alignment), VerticalAlign::Bottom);
    // Reading the field back gives the authored name, not a number, so a value survives being read
    // and written again.
    EXPECT_EQ(std::get<std::string>(*align->get(text)), "bottomRight");
    // A side without a height means the middle row. The reverse does not hold: "middle" alone
    // names no side and is refused below.
    align->read(text, Src("left"));
    EXPECT_EQ(text->alignment, TextAlignment::MiddleLeft);
    EXPECT_THROW(align->read(text, Src("middle")), LoadError);

    fill->read(image, Src("radial360"));
    EXPECT_EQ(image->fillMethod, FillMethod::Radial360);
    // An enum may also be authored as its number, here 1 for Horizontal. A number with no matching
    // entry, such as 7, throws in the same way as a refused name.
    fill->read(image, Src(1.0));
    EXPECT_EQ(image->fillMethod, FillMethod::Horizontal);
    EXPECT_THROW(fill->read(image, Src(7.0)), LoadError);
    EXPECT_THROW(fill->read(image, Src("vertical")), LoadError);

    const AssetCatalogue::Loader* loader = AssetCatalogue::kind("sprite");
    ASSERT_NE(loader, nullptr);
    // The cast gives null if the loader returns nothing or an asset of another type, and the
    // assertion below catches both.
    auto sprite = std::dynamic_pointer_cast<Sprite>(
        (*loader)(Src{{"name", "Arrow"}, {"texture", "arrow_tex"}, {"color", "#FF000080"}}, w.assets()));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture, "arrow_tex");
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(sprite->color.a, 128 / 255.0f, 1e-3f);
    // A try block is used because the message is checked as well as the throw. The failure line is
    // only reached when nothing was thrown.
    try {
        (*loader)(Src{{"colour", "#FF0000"}}, w.assets());
        ADD_FAILURE() << "a misspelt sprite field must fail the load";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("\"texture\" or \"color\""), std::string::npos) << e.what();
    }
}

using SliderValues = UiTest;

TEST_F(SliderValues, ClampsRoundsAndRunsHandlersOnlyOnChangeWithTheNewValue) {
    auto* s = world.createObject("s")->addComponent<Slider>();
    s->minValue = 0;
    s->maxValue = 10;
    // The handlers run in this order on each change. The first logs the new value it is handed,
    // the second logs only that it ran, and the third logs its own fixed text.
    s->onValueChanged = {call("Value"), call("Changed"), note("fixed arg")};
    s->setValue(2.5f);
    EXPECT_EQ(take(), (Log{"value 2.5", "changed", "fixed arg"}));
    // Repeats the current value, so it must add nothing to the log that is taken below.
    s->setValue(2.5f);
    s->setValue(-4); // clamps to 0
    s->setValue(-1); // still 0: no change, no handlers
    EXPECT_EQ(take(), (Log{"value 0", "changed", "fixed arg"}));
    s->setValue(99);
    EXPECT_FLOAT_EQ(s->value, 10);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 1);
    // Discards the entries logged by the step to 10, which would otherwise turn up in the next
    // comparison.
    take();

    s->wholeNumbers = true;
    s->setValue(3.4f);
    EXPECT_FLOAT_EQ(s->value, 3);
    s->setValue(3.2f); // rounds to the same whole number: no change
    // 0.46 of the range 0 to 10 is 4.6, which rounds to 5.
    s->setNormalizedValue(0.46f);
    EXPECT_FLOAT_EQ(s->value, 5);
    EXPECT_EQ(take(), (Log{"value 3", "changed", "fixed arg", "value 5", "changed", "fixed arg"}));

    // An authored value outside the range is brought into it when the slider is created, quietly.
    auto authored = world.createDetached("authored");
    // The slider sits on a detached object so that its fields can be set before it is created in
    // the world. Its range is left at the default, whose upper end is 1.
    auto* a = authored->addComponent<Slider>();
    a->value = 7;
    // This handler is here to show that it does not run when 7 is brought down to 1.
    a->onValueChanged = {call("Changed")};
    world.attach(std::move(authored));
    EXPECT_FLOAT_EQ(a->value, 1);
    EXPECT_TRUE(take().empty());
}

} // namespace
