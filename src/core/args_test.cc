#include "core/args.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace dovro {
namespace {

// Repeated keys nested deep below the arguments once cost memory in proportion to depth times
// repeats: a body of a few hundred kilobytes ran the process out of memory.
std::string NestedRepeats(int depth) {
  std::string body = R"({"payload":{"filename":"a","text":"t","text":"u","deep":)";
  for (int i = 0; i < depth; ++i) body += R"({"k":1,"k":)";
  body += "1";
  body.append(static_cast<std::size_t>(depth), '}');
  return body + "}}";
}

TEST(ParseArgs, DeepRepeatsCostLinearMemoryAndReadableRepeatsAreStillFound) {
  const std::string body = NestedRepeats(25000);
  ASSERT_GT(body.size(), 270u * 1000);
  auto parsed = ParseArgs(body);
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  const ArgsDoc& doc = parsed.value();
  // Only the repeat a reader can ask about is kept, once.
  EXPECT_EQ(doc.duplicates, (std::set<std::vector<std::string>>{{"payload", "text"}}));
  const ArgReader reader("save_vault_file", doc);
  auto payload = reader.ObjectArg("payload");
  ASSERT_TRUE(payload.ok());
  auto text = reader.StringMember("payload", *payload.value(), "text");
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().message,
            "invalid args `payload` for command `save_vault_file`: duplicate field `text`");
}

TEST(ParseArgs, RepeatsInsideArraysOrDeeperRecordsAreNotArgumentRepeats) {
  auto parsed =
      ParseArgs(R"({"text":"t","list":[{"text":1,"text":2}],"payload":{"filename":"a","text":"t",)"
                R"("inner":{"text":1,"text":2}}})");
  ASSERT_TRUE(parsed.ok());
  EXPECT_TRUE(parsed.value().duplicates.empty());
}

}  // namespace
}  // namespace dovro
