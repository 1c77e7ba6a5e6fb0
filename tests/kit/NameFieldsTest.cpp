/*
 * Pins down how object names are cut into fields, how a bracketed index is read from them and how
 * a name is made printable for output. cellIndexText and parseInt work as a pair: the first finds
 * the text between the brackets, the second decides whether it is a number. Both report failure
 * with an empty optional, while valueBetween throws.
 */
#include "kit/NameFields.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace NameFields = Ardent::RailKit::NameFields;
using Strings = std::vector<std::string>;

// Indices travel inside object names; a wrong cut sends a report to the wrong tile or none at all.
TEST(NameFields, SplitKeepsEmptyFieldsAndFieldReadsPastTheEndAsEmpty) {
    struct Case {
        const char* text;
        char separator;
        Strings fields;
    } cases[] = {
        {"railBlock_17", '_', {"railBlock", "17"}},
        {"trainLocomotor_5#17", '#', {"trainLocomotor_5", "17"}},
        {"a_", '_', {"a", ""}},
        {"_a", '_', {"", "a"}},
        {"a__b", '_', {"a", "", "b"}},
        {"", '_', {""}},
        {"blockA", '_', {"blockA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NameFields::split(c.text, c.separator), c.fields);
        // Runs two indices past the last field: "a_" is asked for fields 0 to 3 and must give "a"
        // and then three empty strings.
        for (size_t i = 0; i < c.fields.size() + 2; ++i)
            EXPECT_EQ(NameFields::field(c.text, c.separator, i), i < c.fields.size() ? c.fields[i] : "");
    }
}

TEST(NameFields, CellIndexTextAndParseIntAcceptOnlyWhatTheNamesHold) {
    struct Case {
        const char* name;
        std::optional<std::string> index;
        std::optional<int> number;
    } cases[] = {
        {"base(17)", "17", 17},
        {"base(0)#railStraightH", "0", 0},
        {"propImage(3)(4)", "3", 3},
        {"base()", "", std::nullopt},
        {"base(x1)", "x1", std::nullopt},
        {"base(+2)", "+2", 2},
        {"base(-1)", "-1", -1},
        {"base(99999999999)", "99999999999", std::nullopt},
        {"base(17", std::nullopt, std::nullopt},
        {"base)17(", std::nullopt, std::nullopt},
        {"railBlock_17", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto index = NameFields::cellIndexText(c.name);
        EXPECT_EQ(index, c.index);
        // Empty brackets still yield a text, the empty string, which parseInt refuses; without a
        // pair in the right order there is nothing to parse. 99999999999 is refused because it
        // does not fit a 32-bit int.
        EXPECT_EQ(index ? NameFields::parseInt(*index) : std::nullopt, c.number);
    }
}

TEST(NameFields, ValueBetweenCountsAMissingCharacterAsIndexZeroAndRefusesAReversedPair) {
    EXPECT_EQ(NameFields::valueBetween('(', ')', "base(17)"), "17");
    EXPECT_EQ(NameFields::valueBetween('(', ')', "(a)(b)"), "a");
    // No '(' stands at index 0, so the value starts at index 1.
    EXPECT_EQ(NameFields::valueBetween('(', ')', "xy)"), "y");
    // '(' is at 1 and ')' at 0, so the value would start at 2 and end at 0. With both missing,
    // both count as 0 and the start, 1, still lies past the end.
    EXPECT_THROW(NameFields::valueBetween('(', ')', ")("), std::out_of_range);
    EXPECT_THROW(NameFields::valueBetween('(', ')', "no brackets"), std::out_of_range);
}

TEST(NameFields, PrintableWritesControlCharactersAsHexAndKeepsTheRest) {
    EXPECT_EQ(NameFields::printable("RailAndRoad_yard"), "RailAndRoad_yard");
    EXPECT_EQ(NameFields::printable(std::string("a\nb\tc\x7f", 6)), "a\\x0ab\\x09c\\x7f");
    // Bytes from 0x80 up are negative where char is signed, so a plain "less than space" test
    // would wrongly escape this UTF-8 letter.
    EXPECT_EQ(NameFields::printable("Gleis\xc3\xa4"), "Gleis\xc3\xa4");
}
