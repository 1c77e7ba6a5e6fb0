// Names and lines from files reach log lines and the state dump; neither may break on their bytes.
#include "engine/TextEscape.h"

#include "engine/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(TextEscape, WellFormedUtf8IsKeptAndEveryOtherByteWrittenAsHex) {
    struct Case {
        std::string text;
        bool valid;
        std::string escaped;
    } cases[] = {
        {"Loop", true, "Loop"},
        {"", true, ""},
        {"K\xC3\xB6ln \xE2\x86\x92 \xF0\x9F\x9A\x82", true, "K\xC3\xB6ln \xE2\x86\x92 \xF0\x9F\x9A\x82"},
        {"\xC0\xAE", false, "\\xc0\\xae"},                   // overlong "."
        {"a\xE0\x80\xAF", false, "a\\xe0\\x80\\xaf"},        // overlong "/"
        {"\xF0\x80\x80\xAF", false, "\\xf0\\x80\\x80\\xaf"}, // overlong in four bytes
        {"\xED\xA0\x80", false, "\\xed\\xa0\\x80"},          // a surrogate
        {"\xF4\x90\x80\x80", false, "\\xf4\\x90\\x80\\x80"}, // above U+10FFFF
        {"\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},      // U+10FFFF itself
        {"K\xC3", false, "K\\xc3"},                          // cut short at the end
        {"\xC3(", false, "\\xc3("},                          // cut short in the middle
        {"\x80x", false, "\\x80x"},                          // a lone continuation byte
        {"\xFF", false, "\\xff"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::isValidUtf8(c.text), c.valid) << engine::escapeForLog(c.text);
        EXPECT_EQ(engine::escapeInvalidUtf8(c.text), c.escaped);
        EXPECT_TRUE(engine::isValidUtf8(engine::escapeInvalidUtf8(c.text)));
    }
}

TEST(TextEscape, LogLinesWriteControlCharactersAsHex) {
    struct Case {
        std::string line;
        std::string logged;
    } cases[] = {
        {"plain line: base(3)#railStraightH", "plain line: base(3)#railStraightH"},
        {"line base(3)#\x1b[2J\x1b[31mred", "line base(3)#\\x1b[2J\\x1b[31mred"},
        {"two\nlines\r", "two\\x0alines\\x0d"},
        {"tab\there", "tab\\x09here"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xC2\x9B"
         "31m",
         "c1 \\xc2\\x9b31m"},
        {"K\xC3\xB6ln", "K\xC3\xB6ln"},
        {"bad \xC0\xAE", "bad \\xc0\\xae"},
    };
    for (const Case& c : cases) {
        engine::LogCapture cap;
        engine::log(c.line);
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_EQ(cap.lines()[0], c.logged);
    }
}

} // namespace
