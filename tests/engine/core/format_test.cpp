// Every on-screen number and colour format, including the rounding cases the HUD relies on.
#include "engine/core/format.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;

namespace {

// Checks the exact text that the number, composite, default float, integer and colour functions
// produce, and what the colour parser accepts. The first two tests run rows of value, format and
// expected text through format::number, and the later ones call their function directly. Tests of
// refused formats look for lines in the log, which outlives a single test, so they silence and
// clear it first and turn quiet off again at the end.
struct NumberCase {
    double value;
    const char* format;
    const char* expected;
};

TEST(Format, NumberFormats) {
    // The rows fix four rules. Ties go away from zero, so 2.5 as "0" is 3 and -2.5 is -3. A
    // negative value that rounds to zero loses its sign. "00" pads to two digits but never cuts
    // 100 short. "###" shows zero as empty text where "0" shows a digit.
    const NumberCase cases[] = {
        {12.345, "F2", "12.35"}, {12.344, "F2", "12.34"}, {0.0, "F2", "0.00"},
        {-0.001, "F2", "0.00"},  {-1.5, "F2", "-1.50"},   {0.125, "F2", "0.13"}, // exact tie: away from zero
        {2.675f, "F2", "2.67"},                                                  // 2.675f is 2.67499995...
        {9.6, "0", "10"},        {9.4, "0", "9"},         {0.5, "0", "1"},
        {2.5, "0", "3"},         {-0.4, "0", "0"},        {-2.5, "0", "-3"},
        {7, "00", "07"},         {75, "00", "75"},        {100, "00", "100"},
        {0, "00", "00"},         {123.4, "###", "123"},   {0.4, "###", ""},
        {-0.4, "###", ""},       {-12.6, "###", "-13"},   {1000000, "###", "1000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format::number(c.value, c.format), c.expected) << c.value << " as " << c.format;
}

// "F" takes 0 to 15 decimals ("F" alone is F2). Malformed ones used to throw (std::stoi) or read
// past the printed digits; each is refused with one error line and shows the default float text.
TEST(Format, FixedFormatsTakeF0ToF15AndRefuseTheRestWithOneLogLine) {
    // The digits after the letter are read as a number, so "F05" means five decimals, and the
    // letter may be lower case.
    const NumberCase good[] = {{12.345, "F", "12.35"},
                               {2.5, "F0", "3"},
                               {-1.25, "F05", "-1.25000"},
                               {0.1, "f15", "0.100000000000000"}};
    for (const auto& c : good)
        EXPECT_EQ(format::number(c.value, c.format), c.expected) << c.value << " as " << c.format;

    log::setQuiet(true);
    log::clear();
    // These cover a second letter, signs, a space, trailing text, a decimal point, counts above
    // 15, and 2147483648, which is one more than a 32-bit int holds.
    for (const char* bad : {"FF", "F-1", "F16", "F99", "F2147483648", "F 2", "F2x", "F+2", "F1.5", "F999"}) {
        EXPECT_EQ(format::number(12.5, bad), "12.5") << bad;
        // The repeated call matters: the count of one below holds only if the second refusal adds
        // no line.
        EXPECT_EQ(format::number(12.5, bad), "12.5") << bad;
        const std::string line =
            "format: bad number format \"" + std::string(bad) + "\" (F0 to F15, or F for F2)";
        EXPECT_EQ(std::count(log::lines().begin(), log::lines().end(), line), 1)
            << bad << " is reported once however often it is shown";
    }
    log::setQuiet(false);
}

TEST(Format, CompositeKeepsPlaceholdersThatNameNoArgument) {
    log::setQuiet(true);
    log::clear();
    EXPECT_EQ(format::composite("{0:00}:{2:00}", {1, 5}), "01:{2:00}");
    // A name, a negative number, nothing at all and an index too big for 64 bits each stay as
    // written, and scanning carries on to fill {0}.
    EXPECT_EQ(format::composite("{x} {-1} {} {99999999999999999999} {0}", {7}),
              "{x} {-1} {} {99999999999999999999} 7");
    EXPECT_EQ(format::composite("{0:F99}", {1.5}), "1.5") << "the format inside is checked as well";
    EXPECT_TRUE(log::contains("format: \"{0:00}:{2:00}\" has a placeholder {2:00} that names none of its 2 "
                              "arguments"));
    log::setQuiet(false);
}

TEST(Format, CompositeTimerText) {
    auto mmss = [](int seconds) {
        return format::composite("{0:00}:{1:00}",
                                 {static_cast<double>(seconds / 60), static_cast<double>(seconds % 60)});
    };
    EXPECT_EQ(mmss(299), "04:59");
    EXPECT_EQ(mmss(1), "00:01");
    EXPECT_EQ(mmss(0), "00:00");
    // 6000 / 60 is 100 with remainder 0, so the minutes grow to three digits.
    EXPECT_EQ(mmss(6000), "100:00");
    EXPECT_EQ(format::composite("Lap time: {0:00}:{1:00}:{2:00}", {1, 15, 50}), "Lap time: 01:15:50");
    EXPECT_EQ(format::composite("{0} of {1}", {3, 7}), "3 of 7");
}

TEST(Format, DefaultFloatText) {
    // Small values turn to exponent form between 0.0001 and 0.00001, and the exponent has a sign
    // and at least two digits. 123456.7f is stored as 123456.703125, but the text stops at the
    // digits that matter.
    const std::pair<float, const char*> cases[] = {
        {0.1f, "0.1"},    {1.5f, "1.5"},    {100.0f, "100"},         {0.0f, "0"},         {-2.25f, "-2.25"},
        {1e-5f, "1E-05"}, {1e15f, "1E+15"}, {123456.7f, "123456.7"}, {0.0001f, "0.0001"}, {3.0e-6f, "3E-06"},
    };
    for (auto [v, text] : cases)
        EXPECT_EQ(format::defaultFloat(v), text) << v;
    EXPECT_EQ(format::integer(-42), "-42");
}

TEST(Format, ColourHexRoundTripAndBadText) {
    EXPECT_EQ(format::colorToHex({1, 0, 0, 1}), "FF0000FF");
    // 0.25 * 255 is 63.75, which rounds to 64, or hex 40.
    EXPECT_EQ(format::colorToHex({0.5f, 0.25f, 2.0f, -1.0f}), "8040FF00")
        << "clamped; 127.5 rounds to even 128";
    Color c;
    ASSERT_TRUE(format::parseHtmlColor("#80ff0040", c));
    EXPECT_EQ(format::colorToHex(c), "80FF0040");
    ASSERT_TRUE(format::parseHtmlColor("#000000", c));
    EXPECT_EQ(c, Color::black());
    ASSERT_TRUE(format::parseHtmlColor("#FFF", c));
    EXPECT_EQ(c, Color::white());
    ASSERT_TRUE(format::parseHtmlColor("#f008", c));
    // In the short form each digit is doubled, so alpha 8 becomes hex 88, which is 136 / 255 or
    // about 0.533.
    EXPECT_NEAR(c.a, 0x88 / 255.0f, 1e-6);
    for (const char* bad : {"", "#", "FFFFFF", "#12345", "#GGGGGG", "#1234567", "red", "#FFFFFFFFF"}) {
        EXPECT_FALSE(format::parseHtmlColor(bad, c)) << bad;
        // A failed parse overwrites the output with clear, so a caller does not keep the colour it
        // had before.
        EXPECT_EQ(c, Color::clear()) << bad;
    }
}

} // namespace
