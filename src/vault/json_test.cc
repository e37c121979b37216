/*
 * Checks the reader, both writers, the nesting scan and the message rendering against exact
 * expected texts. Most rows start as JSON text, pass through ReadJson and go on to CanonicalJson,
 * FileForm or RenderValue, so one row covers reading and writing together. The expected side is
 * spelled out byte by byte, because a difference that still parses as the same JSON counts as a
 * failure here. The tests share no state and can run in any order.
 */
#include "vault/json.h"

#include <gtest/gtest.h>

#include "vault/unicode.h"

namespace dovro::vault {
namespace {

// A refused text is recorded as a failure and yields an empty string, so the remaining rows still
// run. The streamed message is evaluated just on failure, when there is an error to read.
std::string Canonical(std::string_view json) {
  auto value = ReadJson(json);
  EXPECT_TRUE(value) << json << ": " << value.error().message;
  return value ? CanonicalJson(value.value()) : "";
}

TEST(JsonTest, CanonicalWritesNumbersFromTheirValueAndSortsKeysByUtf16Units) {
  // 12345678901234567891 does not fit a double: the 17 digits that identify the nearest one are
  // kept and three zeros fill the 20 places. 1e400 becomes infinity in the reader and is therefore
  // written as null.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"a":4.0,"b":4e0,"c":40e-1})", R"({"a":4,"b":4,"c":4})"},
      {"-0", "0"},
      {"-0.0e5", "0"},
      {"1e21", "1e+21"},
      {"123456789012345680000", "123456789012345680000"},
      {"12345678901234567891", "12345678901234567000"},
      {"0.1", "0.1"},
      {"1e-6", "0.000001"},
      {"1e-7", "1e-7"},
      {"-1.5e-9", "-1.5e-9"},
      {"5e-324", "5e-324"},
      {"1.7976931348623157e308", "1.7976931348623157e+308"},
      {"1e400", "null"},
      {"100e-2", "1"},
      {"[1.25,-2,3e2]", "[1.25,-2,300]"},
      {R"({"a":1,"B":2,"_":3})", R"({"B":2,"_":3,"a":1})"},
      // Above U+FFFF sorts before U+E000..U+FFFF: UTF-16 order, not code point order.
      {R"({"\ud83d\ude00":1,"\uffff":2,"\ue000":3})",
       "{\"\xF0\x9F\x98\x80\":1,\"\xEE\x80\x80\":3,\"\xEF\xBF\xBF\":2}"},
      {R"({"ab":1,"a":2})", R"({"a":2,"ab":1})"},
      {R"("\ud800")", R"("\ud800")"},
      {R"("\udc00\ud800x")", R"("\udc00\ud800x")"},
      {R"("\u2028\u2029\u007f\/\u0001\b\f\u001f")",
       "\"\xE2\x80\xA8\xE2\x80\xA9\x7F/\\u0001\\b\\f\\u001f\""},
      {R"("q\"b\\n\n\u00e9")", "\"q\\\"b\\\\n\\n\xC3\xA9\""},
      {R"({"k":[1,{"z":null,"y":[true,false]}]})", R"({"k":[1,{"y":[true,false],"z":null}]})"},
      {R"({"a":1,"a":2})", R"({"a":2})"},
      {" \t\r\n{ \"a\" : [ ] , \"b\" : { } }\n", R"({"a":[],"b":{}})"},
  };
  for (const auto& [json, expected] : cases) EXPECT_EQ(Canonical(json), expected) << json;
}

TEST(JsonTest, ReaderRefusesWhatJsonDoesNotAllow) {
  // Some rows begin with a valid value and fail on what follows: "01" reads as 0, then the 1 is an
  // unexpected character at position 1.
  for (const std::string_view bad :
       {"",          " ",          "{",         "[1,]",        R"({"a":1,})", "// x\n{}",
        "{'a':1}",   "01",         "1.",        ".5",          "+1",          "-",
        "1e",        "1e+",        "NaN",       "Infinity",    "tru",         "nul",
        "\"\x01\"",  R"("\x")",    R"("\u12")", R"("\u12G4")", "\"abc",       "{} {}",
        "[1 2]",     R"({"a" 1})", R"({1:2})",  "\v1",         "\f1",         "\u00A01",
        "[1]\u00A0", "\"a\"x"}) {
    const auto value = ReadJson(bad);
    ASSERT_FALSE(value) << testing::PrintToString(std::string(bad));
    EXPECT_TRUE(value.error().message.starts_with("Invalid JSON: ")) << value.error().message;
  }
}

TEST(JsonTest, NestingIsBoundedWithoutRecursion) {
  const std::size_t ok = kMaxJsonDepth;
  EXPECT_TRUE(ReadJson(std::string(ok, '[') + std::string(ok, ']')));
  const auto deep = ReadJson(std::string(ok + 1, '[') + std::string(ok + 1, ']'));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message, "Invalid JSON: nested deeper than 64 levels");
  // Far deeper input fails at the limit instead of exhausting the stack.
  EXPECT_FALSE(ReadJson(std::string(1'000'000, '[')));
}

TEST(JsonTest, NestingScanCountsOnlyTheBracketsOutsideStrings) {
  const auto nest = [](std::size_t levels, std::string_view inner = "") {
    return std::string(levels, '[') + std::string(inner) + std::string(levels, ']');
  };
  const std::size_t limit = kMaxNestingDepth;
  // An object around limit - 1 arrays is exactly at the limit. The escaped quote row must stay
  // inside its string, or its four brackets would be counted; the escaped backslash row must leave
  // its string, or the deep part after it would be missed.
  const struct {
    std::string text;
    bool too_deep;
  } cases[] = {
      {nest(limit), false},
      {nest(limit + 1), true},
      {"{\"a\":" + nest(limit - 1) + "}", false},
      {"{\"a\":" + nest(limit) + "}", true},
      {nest(1, "\"" + std::string(500, '[') + "\""), false},
      {nest(1, R"("\"[[[[",)" + nest(limit - 1)), false},
      {nest(1, R"("\\")") + nest(limit + 1), true},
      {"]" + nest(limit + 1), false},  // refused by the reader at its first character
      {std::string(1'000'000, '{'), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NestsTooDeep(c.text), c.too_deep) << c.text.substr(0, 80);
  }
  EXPECT_EQ(TooDeepMessage(), "Vault malformed: nested deeper than 64 levels");
}

TEST(JsonTest, RepeatedKeyKeepsItsFirstPlaceWithTheLastValue) {
  const auto value = ReadJson(R"({"b":1,"a":2,"b":3})");
  ASSERT_TRUE(value);
  // The file form shows the member order; the canonical form would sort the keys and hide it.
  EXPECT_EQ(FileForm(value.value()), "{\n  \"b\": 3,\n  \"a\": 2\n}");
}

TEST(JsonTest, FileFormIndentsTwoSpacesAndListsIndexKeysFirst) {
  // 2 comes before 10 because index keys compare as numbers, not as text. 4294967295 is one past
  // the largest index, so it stays among the named keys in reading order.
  const auto value = ReadJson(R"({"z":{},"10":[],"2":[1,{"x":"\u0000"}],"a":-0,"4294967295":1})");
  ASSERT_TRUE(value);
  EXPECT_EQ(FileForm(value.value()),
            "{\n  \"2\": [\n    1,\n    {\n      \"x\": \"\\u0000\"\n    }\n  ],\n  \"10\": [],\n"
            "  \"z\": {},\n  \"a\": 0,\n  \"4294967295\": 1\n}");
}

TEST(JsonTest, RenderValueShowsValuesAsMessagesDo) {
  // A null on its own shows as "null", but inside an array it leaves an empty place between the
  // commas.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"null", "null"},
      {"true", "true"},
      {"2e21", "2e+21"},
      {R"("te\"xt")", "te\"xt"},
      {"[\"a\",null,1.5,[true,{}]]", "a,,1.5,true,[object Object]"},
      {"{\"a\":1}", "[object Object]"},
      {"[]", ""},
  };
  for (const auto& [json, shown] : cases) {
    const auto value = ReadJson(json);
    ASSERT_TRUE(value);
    EXPECT_EQ(RenderValue(&value.value()), shown) << json;
  }
  EXPECT_EQ(RenderValue(nullptr), "undefined");
}

TEST(JsonTest, LoneSurrogatesLeaveTheProgramAsReplacementCharacters) {
  const auto value = ReadJson(R"("a\ud800b")");
  ASSERT_TRUE(value);
  // The literal is split because b is a hex digit and would be taken into the \xBD escape.
  EXPECT_EQ(WellFormed(value.value().get<std::string>()),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Utf16Length(value.value().get<std::string>()), 3u);
}

}  // namespace
}  // namespace dovro::vault
