#include "core/bridge.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <future>

#include "core/fakes_for_test.h"
#include "core/hang_guard_for_test.h"

namespace dovro {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the response's own
// namespace, outside the unnamed one below.
void PrintTo(const BridgeResponse& r, std::ostream* os) {
  *os << r.status << " " << r.body << (r.allow_origin ? " (readable)" : " (opaque)");
}

namespace {

// The asset scheme's origin, as the shell hands it to the bridge.
constexpr const char* kPageOrigin = "dovro://localhost";

class BridgeTest : public testing::Test {
 protected:
  // Has to come before the first fixture object exists, because the initialiser of bridge_ already
  // generates a key.
  static void SetUpTestSuite() { ASSERT_GE(sodium_init(), 0); }

  BridgeResponse Send(BridgeRequest request) {
    // Shared because std::function needs a copyable callable, which a promise is not, and because
    // the callback may run on a pool thread.
    auto done = std::make_shared<std::promise<BridgeResponse>>();
    bridge_.Handle(std::move(request), [done](BridgeResponse r) { done->set_value(std::move(r)); });
    auto f = done->get_future();
    return AwaitOrFail(f, "the bridge's response").value_or(BridgeResponse{});
  }

  BridgeRequest Good(std::string command, std::string body) {
    return {"POST",
            kPageOrigin,
            bridge_.Key().Hex(),
            std::move(command),
            std::move(body)};
  }

  // Declaration order matters: bridge_ refers to handler_ and pool_, and handler_ is given
  // pointers to the dialogs, clipboard and pool, so what is used is built before its user and
  // destroyed after it.
  WorkerPool pool_{2};
  FakeFileDialogs dialogs_;
  // Owned by clipboard_ through its unique_ptr; this pointer only lets tests inspect the fake. It
  // stands before clipboard_, whose initialiser reads it.
  FakeClipboard* clip_ = new FakeClipboard();
  ClipboardFacility clipboard_{std::unique_ptr<Clipboard>(clip_)};
  CommandHandler handler_{CommandHost{&dialogs_, &clipboard_, &pool_, ProcessEnv()}};
  Bridge bridge_{BridgeKey::Generate(), kPageOrigin, handler_, pool_};
};

TEST_F(BridgeTest, KeysAreFreshHexAndComparedWhole) {
  const BridgeKey a = BridgeKey::Generate(), b = BridgeKey::Generate();
  // 32 random bytes at two hex digits each.
  EXPECT_EQ(a.Hex().size(), 64u);
  EXPECT_NE(a.Hex(), b.Hex());
  EXPECT_TRUE(a.Matches(a.Hex()));
  EXPECT_FALSE(a.Matches(b.Hex()));
  // 63 correct digits still fail, since the length is compared before the content.
  EXPECT_FALSE(a.Matches(a.Hex().substr(0, 63)));
  EXPECT_FALSE(a.Matches(""));
}

TEST_F(BridgeTest, CallsFromElsewhereOrWithoutTheKeyRunNothing) {
  const std::string copy = R"({"text":"secret-free"})";
  const std::string wrong = BridgeKey::Generate().Hex();
  const BridgeRequest cases[] = {
      {"POST", "http://evil.example", bridge_.Key().Hex(), "copy_to_clipboard", copy},
      {"POST", std::nullopt, bridge_.Key().Hex(), "copy_to_clipboard", copy},
      {"POST", "null", bridge_.Key().Hex(), "copy_to_clipboard", copy},
      {"POST", kPageOrigin, std::nullopt, "copy_to_clipboard", copy},
      {"POST", kPageOrigin, wrong, "copy_to_clipboard", copy},
      {"GET", kPageOrigin, bridge_.Key().Hex(), "copy_to_clipboard", copy},
  };
  for (const auto& c : cases) {
    const BridgeResponse r = Send(c);
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.body, "Command bridge call refused");
    // Only the page's own origin may read even the refusal.
    EXPECT_EQ(r.allow_origin, c.origin == kPageOrigin);
  }
  EXPECT_EQ(clip_->Content(), std::nullopt);
}

TEST_F(BridgeTest, DecidesBeforeRunningAndRunsApplicationCommands) {
  EXPECT_EQ(Send(Good("copy_to_clipboard", R"({"text":"ZMT"})")),
            (BridgeResponse{200, "null", true}));
  EXPECT_EQ(clip_->Content(), "ZMT");

  // Refused by Authorize, before the handler is asked to do anything.
  EXPECT_EQ(Send(Good("clipboard:write_text", R"({"text":"x"})")),
            (BridgeResponse{400, "Command clipboard:write_text not allowed by ACL", true}));
  // Differs from a real name only in the case of one letter, which is enough for Answers to return
  // false.
  EXPECT_EQ(Send(Good("copy_To_clipboard", R"({"text":"x"})")),
            (BridgeResponse{400, "Command copy_To_clipboard not found", true}));
  EXPECT_EQ(Send(Good("copy_to_clipboard", "{}")),
            (BridgeResponse{400,
                            "invalid args `text` for command `copy_to_clipboard`: missing "
                            "required key `text`",
                            true}));
  // Still the first text: none of the three failed calls above wrote to the clipboard.
  EXPECT_EQ(clip_->Content(), "ZMT");

  // An empty answer stands for a dialog closed without a choice, which is a successful result and
  // not an error.
  dialogs_.AnswerWith(DialogAnswer());
  EXPECT_EQ(Send(Good("pick_vault_file", "{}")),
            (BridgeResponse{200, R"({"loaded":false,"text":null,"filename":null})", true}));
  // A failure's kind travels beside its unchanged text.
  dialogs_.AnswerPath("/nonexistent/v.vault.json");
  EXPECT_EQ(Send(Good("pick_vault_file", "{}")),
            (BridgeResponse{400, "read failed: No such file or directory", true,
                            ErrorKind::kUnreadable}));
}

TEST_F(BridgeTest, OversizedBodiesAreRefusedBeforeParsing) {
  // A vault-sized text goes through; a body at the limit is parsed (and fails as JSON at its
  // first byte, so the size costs no parsing time even under sanitizers); one byte more is
  // refused unread.
  const std::string text(std::size_t{1536} * 1024, 'x');
  EXPECT_EQ(Send(Good("copy_to_clipboard", R"({"text":")" + text + R"("})")),
            (BridgeResponse{200, "null", true}));
  EXPECT_EQ(clip_->Content(), text);
  // One 'x' and kMaxBodyBytes - 1 spaces make exactly kMaxBodyBytes, which passes because only a
  // larger size is refused.
  const std::string at_limit = "x" + std::string(kMaxBodyBytes - 1, ' ');
  const BridgeResponse parsed = Send(Good("copy_to_clipboard", at_limit));
  EXPECT_EQ(parsed.status, 400);
  // rfind from position 0 tests for a prefix, leaving the JSON parser's own wording after it open.
  EXPECT_EQ(parsed.body.rfind("invalid args for command `copy_to_clipboard`: ", 0), 0u)
      << parsed.body;
  EXPECT_EQ(Send(Good("copy_to_clipboard", at_limit + " ")),
            (BridgeResponse{413, kBodyTooLarge, true}));
}

// However a command fails inside its task, the page gets an answer and the pool keeps working.
TEST_F(BridgeTest, ACommandThatThrowsIsAnsweredAndThePoolLivesOn) {
  clip_->Throw();
  const BridgeResponse thrown = Send(Good("copy_to_clipboard", R"({"text":"x"})"));
  // Not pinned to 500: the throw also drops the pending clipboard reply, whose failure may be
  // answered before the catch in Handle gets to send its own.
  EXPECT_NE(thrown.status, 200);
  EXPECT_TRUE(thrown.allow_origin);
  dialogs_.AnswerWith(DialogAnswer());
  EXPECT_EQ(Send(Good("pick_vault_file", "{}")).status, 200);
}

}  // namespace
}  // namespace dovro
