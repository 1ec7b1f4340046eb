#include "core/Utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace banneret {
namespace {

// "日" and "本" are three bytes each, "😀" four.
TEST(Utf8Test, PrefixNeverSplitsACharacter) {
    struct Case {
        std::string text;
        size_t max;
        std::string prefix;
    };
    for (const Case& c :
         {Case{"abc", 5, "abc"}, Case{"abc", 2, "ab"}, Case{"abc", 0, ""}, Case{"日本", 6, "日本"},
          Case{"日本", 5, "日"}, Case{"日本", 4, "日"}, Case{"日本", 3, "日"}, Case{"日本", 2, ""},
          Case{"a😀b", 4, "a"}, Case{"a😀b", 5, "a😀"}, Case{"aé", 2, "a"}})
        EXPECT_EQ(c.prefix, Utf8Prefix(c.text, c.max)) << c.text << " / " << c.max;
}

TEST(Utf8Test, CopyToFieldFillsAndStaysInside) {
    char buffer[12];
    std::memset(buffer, '#', sizeof buffer);
    Utf8CopyToField("日本語", buffer, 8); // room for 7 bytes of text
    EXPECT_EQ(std::string("日本\0\0", 8), std::string(buffer, 8));
    EXPECT_EQ('#', buffer[8]);

    std::memset(buffer, '#', sizeof buffer);
    Utf8CopyToField("abc", buffer, 1);
    EXPECT_EQ('\0', buffer[0]);
    EXPECT_EQ('#', buffer[1]);
    Utf8CopyToField("abc", buffer, 0);
    EXPECT_EQ('\0', buffer[0]);
    EXPECT_EQ('#', buffer[1]);

    Utf8CopyToField("abc", buffer, 4); // exactly fits with its terminator
    EXPECT_EQ(std::string("abc\0", 4), std::string(buffer, 4));
}

TEST(Utf8Test, FromFieldReadsBounded) {
    struct Case {
        std::string field; // the whole field, the size of the read
        std::string text;
    };
    for (const Case& c : {
             Case{std::string("abc\0zz", 6), "abc"}, // stops at the terminator
             Case{"abcd", "abcd"},                   // no terminator: the whole field
             Case{"ab\xE6\x97", "ab"},               // cut-off character dropped
             Case{"a\xF0\x9F\x98", "a"},             // cut-off four-byte character dropped
             Case{"日本", "日本"},                   // whole characters up to the end
             Case{"ab\xFFxy", "ab\xFFxy"},           // other malformed bytes kept as they are
             Case{"ab\xC3x", "ab\xC3x"},             // a bad lead byte near the end is not a cut
             Case{"ab\xE6x", "ab\xE6x"},
             Case{"ab\xFF", "ab\xFF"},
             Case{std::string("\0abc", 4), ""},
         }) {
        // The field sits in a larger buffer whose next bytes are not zero: nothing past it is read.
        std::string buffer = c.field + "XYZ";
        EXPECT_EQ(c.text, Utf8FromField(buffer.data(), c.field.size())) << c.field;
    }
    // Round trip through a field that cuts the text.
    char field[8];
    Utf8CopyToField("名前のテスト", field, sizeof field);
    EXPECT_EQ("名前", Utf8FromField(field, sizeof field));
}

TEST(Utf8Test, Validity) {
    for (const char* good : {"", "plain", "日本語", "😀", "\xF4\x8F\xBF\xBF"})
        EXPECT_TRUE(Utf8Valid(good)) << good;
    for (const char* bad : {"\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                            "\xE6\x97", "a\xFF", "\xF8\x88\x80\x80\x80"})
        EXPECT_FALSE(Utf8Valid(bad)) << bad;
}

} // namespace
} // namespace banneret
