#include "core/commands.h"

#include <gmock/gmock.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>

#include "core/command_handler.h"
#include "core/file_io.h"
#include "core/fakes_for_test.h"
#include "core/files_for_test.h"
#include "core/hang_guard_for_test.h"

namespace dovro {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in Outcome's own
// namespace and not in the unnamed one below. The kind is not printed: two outcomes that differ in
// nothing else look the same in a failure message.
void PrintTo(const Outcome& o, std::ostream* os) { *os << (o.ok ? "ok " : "error ") << o.body; }

namespace {

namespace fs = std::filesystem;

// Real files in a fresh folder, fake dialogs and clipboard, and a real pool.
class CommandsTest : public testing::Test {
 protected:
  // Runs one command and waits for its reply. The wait goes through AwaitOrFail, and if that
  // yields no value the caller gets a default Outcome, a failure with an empty body, which matches
  // none of the expected replies.
  Outcome Call(std::string_view name, std::string_view body) {
    // Shared with the reply, so the promise still exists if the command answers after this
    // function has stopped waiting. A second reply would make set_value throw, which holds the
    // commands to answering once.
    auto done = std::make_shared<std::promise<Outcome>>();
    auto reply = [done](Outcome o) { done->set_value(std::move(o)); };
    handler_.Call(name, body, reply);
    auto f = done->get_future();
    return AwaitOrFail(f, "the command's reply").value_or(Outcome{});
  }

  // Builds the request with the JSON library so that quotes, line ends and control characters in
  // the text are escaped. Both arguments must be valid UTF-8, because dump() throws on other
  // bytes.
  Outcome Save(const std::string& filename, const std::string& text) {
    return Call("save_vault_file",
                nlohmann::json{{"payload", {{"filename", filename}, {"text", text}}}}.dump());
  }

  TestFolder folder_{"dovro-cmd-"};
  const fs::path dir_ = folder_.Path();
  std::map<std::string, std::string> env_;
  WorkerPool pool_{2};
  FakeFileDialogs dialogs_;  // after the pool: its answers continue on the pool
  FakeClipboard* clip_ = new FakeClipboard();
  ClipboardFacility clipboard_{std::unique_ptr<Clipboard>(clip_)};
  VaultKeeping keeping_;
  LastFolder last_folder_;
  FakePrintDialog printer_;
  CommandHandler handler_{WithPrinter(CommandHost{&dialogs_, &clipboard_, &pool_,
                                      [this](const char* n) -> std::optional<std::string> {
                                        auto it = env_.find(n);
                                        if (it == env_.end()) return std::nullopt;
                                        return it->second;
                                      },
                                      &keeping_, &last_folder_})};

  CommandHost WithPrinter(CommandHost host) {
    host.printer = &printer_;
    return host;
  }
};

TEST_F(CommandsTest, SaveDialogFilterFollowsTheLowerCasedName) {
  const std::pair<std::string, std::string> cases[] = {
      {"dovro-recovery-sheet-2024.txt", "Recovery sheet"},
      {"SHEET.TXT", "Recovery sheet"},
      {"\xC3\x84RGER.T\xC3\x97T", "Vault"},  // a multiplication sign is not an x
      {"box.vault.json", "Vault"},
      {"notes.text", "Vault"},
      {"", "Vault"},
  };
  for (const auto& [name, filter] : cases) {
    dialogs_.AnswerWith(DialogAnswer());
    EXPECT_EQ(Save(name, "x"), (Outcome{true, R"({"saved":false,"path":null})"}));
    const auto shown = dialogs_.Shown().back();
    EXPECT_EQ(shown.kind, FakeFileDialogs::Kind::kSave);
    // The dialog is titled for what it saves.
    EXPECT_EQ(shown.options.title, filter == "Vault" ? "Save vault file" : "Save recovery sheet");
    EXPECT_EQ(shown.options.default_name, name);
    const FileFilter expected =
        filter == "Vault" ? FileFilter{"Vault", {"json"}} : FileFilter{"Recovery sheet", {"txt"}};
    EXPECT_THAT(shown.options.filters, testing::ElementsAre(expected)) << name;
  }
  EXPECT_TRUE(fs::is_empty(dir_));  // cancelling writes nothing
}

// The home folder comes from HOME, or from USERPROFILE when HOME is unset. Its Downloads entry is
// used if it is a folder, otherwise the home folder itself, and with neither variable set the
// dialog gets no start folder.
TEST_F(CommandsTest, SaveStartsInDownloadsThenHomeThenNowhere) {
  const fs::path with = dir_ / "with", without = dir_ / "without", linked = dir_ / "linked",
                 file = dir_ / "file";
  fs::create_directories(with / "Downloads");
  fs::create_directories(without);
  fs::create_directories(linked);
  // A link to a folder counts as a folder, and the start folder keeps the link's own path instead
  // of the path it points to.
  fs::create_directory_symlink(with / "Downloads", linked / "Downloads");
  fs::create_directories(file);
  // An entry named Downloads that is a regular file must not be chosen, so this case falls back to
  // the home folder.
  Put(file / "Downloads", "not a folder");

  struct Case {
    std::optional<std::string> home, profile, start;
  };
  const Case cases[] = {
      {with.string(), {}, (with / "Downloads").string()},
      {with.string() + "/", {}, with.string() + "/Downloads"},
      {linked.string(), {}, (linked / "Downloads").string()},
      {without.string(), {}, without.string()},
      {file.string(), {}, file.string()},
      {{}, with.string(), (with / "Downloads").string()},
      {without.string(), with.string(), without.string()},  // HOME wins
      {{}, {}, {}},
  };
  for (const Case& c : cases) {
    // Variables of the previous case would otherwise stay set; a left-over HOME would hide the
    // USERPROFILE case.
    env_.clear();
    if (c.home) env_["HOME"] = *c.home;
    if (c.profile) env_["USERPROFILE"] = *c.profile;
    // The reply does not matter here, just the options recorded when the dialog was shown.
    Save("a.vault.json", "x");
    EXPECT_EQ(dialogs_.Shown().back().options.start_dir, c.start)
        << c.home.value_or("-") << " " << c.profile.value_or("-");
  }
}

// After a file was saved or opened, the next save dialog starts in that file's folder, whatever
// the default would be; a cancelled dialog moves nothing.
TEST_F(CommandsTest, SaveStartsWhereTheLastFileWasSavedOrOpened) {
  const fs::path home = dir_ / "home", saved = dir_ / "saved", opened = dir_ / "opened";
  for (const fs::path& p : {home / "Downloads", saved, opened}) fs::create_directories(p);
  env_["HOME"] = home.string();
  const auto next_start = [&] {
    dialogs_.AnswerWith(DialogAnswer());
    Save("a.vault.json", "x");
    return dialogs_.Shown().back().options.start_dir;
  };
  EXPECT_EQ(next_start(), (home / "Downloads").string());
  dialogs_.AnswerPath((saved / "a.vault.json").string());
  ASSERT_TRUE(Save("a.vault.json", "x").ok);
  EXPECT_EQ(next_start(), saved.string());
  Put(opened / "b.vault.json", "{}");
  dialogs_.AnswerPath((opened / "b.vault.json").string());
  ASSERT_TRUE(Call("pick_vault_file", "{}").ok);
  EXPECT_EQ(next_start(), opened.string());
  // A save that failed to write leaves the folder where it was.
  dialogs_.AnswerPath((dir_ / "missing" / "v.json").string());
  EXPECT_FALSE(Save("v.json", "x").ok);
  EXPECT_EQ(next_start(), opened.string());
}

// The old file is 5000 bytes long and the new text far shorter, so any tail that was not cut off
// would show up in the comparison.
TEST_F(CommandsTest, SaveWritesExactlyTheTextOverALongerFile) {
  const fs::path target = dir_ / "box.vault.json";
  Put(target, std::string(5000, 'z'));
  dialogs_.AnswerPath(target.string());
  // Mixes a bare line feed, a CR LF pair and a three-byte character, and has no final line end, so
  // any newline translation or added byte breaks the equality.
  const std::string text = "{\n  \"schema\": \"VASKEL-VAULT-V2\"\r\n}\xE2\x9C\x93";
  // ordered_json keeps "saved" before "path" as written here; the plain json type would sort the
  // keys and the text would differ from the reply.
  EXPECT_EQ(
      Save("box.vault.json", text),
      (Outcome{true, nlohmann::ordered_json{{"saved", true}, {"path", target.string()}}.dump()}));
  EXPECT_EQ(Slurp(target), text);

  // Empty text is still a save: the file must be created with zero bytes.
  dialogs_.AnswerPath((dir_ / "empty.txt").string());
  EXPECT_TRUE(Save("empty.txt", "").ok);
  EXPECT_TRUE(fs::exists(dir_ / "empty.txt"));
  EXPECT_EQ(fs::file_size(dir_ / "empty.txt"), 0u);
}

// The byte FF cannot occur in UTF-8, so the path cannot go into JSON as it is. The reply shows
// U+FFFD (EF BF BD) in its place, while the file is written under the real bytes.
TEST_F(CommandsTest, SavedPathShowsBytesThatAreNotUtf8AsReplacementCharacters) {
  const fs::path odd = dir_ / "odd\xFF";
  fs::create_directories(odd);
  dialogs_.AnswerPath((odd / "v.json").string());
  const Outcome out = Save("v.json", "x");
  ASSERT_TRUE(out.ok) << out.body;
  EXPECT_EQ(nlohmann::json::parse(out.body)["path"],
            (dir_ / "odd\xEF\xBF\xBD" / "v.json").string());
  EXPECT_EQ(Slurp(odd / "v.json"), "x");
}

// The prefix tells which stage failed: writing the file, turning the dialog's answer into a path,
// or getting an answer at all.
TEST_F(CommandsTest, SaveFailuresCarryTheirPrefixes) {
  dialogs_.AnswerPath((dir_ / "missing" / "v.json").string());
  EXPECT_EQ(Save("v.json", "x"), (Outcome{false, "write failed: No such file or directory"}));

  // A location with no local path, just a URL, as a dialog may return for a remote place. It has
  // to be refused before any write.
  dialogs_.AnswerWith(DialogAnswer(Location{std::nullopt, "https://example.invalid/v.json"}));
  EXPECT_EQ(Save("v.json", "x"), (Outcome{false, "invalid path: URL is not a valid path"}));

  // Drop ends the dialog without an answer. Unlike a cancel this is an error, and the command must
  // still reply.
  dialogs_.AnswerWith(FakeFileDialogs::Drop{});
  EXPECT_EQ(Save("v.json", "x"), (Outcome{false, "save dialog channel closed: channel closed"}));
  EXPECT_TRUE(fs::is_empty(dir_));
}

// The text as every way in reads a vault file (core/vault_text.h): its byte-order mark dropped.
TEST_F(CommandsTest, PickReturnsTheFilesTextAndItsBaseName) {
  fs::create_directories(dir_ / "deep");
  const std::string text = "ZMT-VAULT-V2.abc\r\n";
  Put(dir_ / "deep" / "box.vault.json", "\xEF\xBB\xBF" + text);
  dialogs_.AnswerPath((dir_ / "deep" / "box.vault.json").string());
  EXPECT_EQ(Call("pick_vault_file", "{}"),
            (Outcome{true,
                     nlohmann::ordered_json{
                         {"loaded", true}, {"text", text}, {"filename", "box.vault.json"}}
                         .dump()}));
  const auto shown = dialogs_.Shown().back();
  EXPECT_EQ(shown.kind, FakeFileDialogs::Kind::kPick);
  EXPECT_EQ(shown.options.title, "Open a vault");
  // The first filter, the one shown, takes every file the page reads.
  EXPECT_EQ(shown.options.filters.front().extensions,
            (std::vector<std::string>{"json", "vault", "txt", "png", "jpg", "jpeg", "pdf"}));
  EXPECT_EQ(shown.options.default_name, std::nullopt);
  EXPECT_EQ(shown.options.start_dir, std::nullopt);
}

// Here the name becomes null, where the saved path above gets replacement characters. The content
// is still loaded, so a bad name alone does not fail the pick.
TEST_F(CommandsTest, PickGivesNoNameWhenTheNameIsNotUtf8) {
  Put(dir_ / "v\xFE.json", "{}");
  dialogs_.AnswerPath((dir_ / "v\xFE.json").string());
  EXPECT_EQ(Call("pick_vault_file", "{}"),
            (Outcome{true, R"({"loaded":true,"text":"{}","filename":null})"}));
}

// Bytes that are no vault text (a picture or a PDF of a printed sheet, even one in plain ASCII,
// text with a NUL, text too long for any vault) go to the page as they are, in Base64, for it to
// read or refuse.
TEST_F(CommandsTest, PickHandsOverBytesThatAreNoVaultText) {
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  const std::string long_text(3 * 1024 * 1024 + 1, 'A');
  const std::pair<std::string, std::string> cases[] = {
      {"sheet.PNG", png},
      {"v.txt", "{\"a\":\"\xFF\"}"},
      {"v.txt", std::string("ZMT\0", 4)},
      {"ascii.pdf", "%PDF-1.4\n1 0 obj << >> endobj\n%%EOF\n"},
      {"long.txt", long_text},
  };
  for (const auto& [name, bytes] : cases) {
    Put(dir_ / name, bytes);
    dialogs_.AnswerPath((dir_ / name).string());
    g_autofree char* data =
        g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    EXPECT_EQ(Call("pick_vault_file", "{}"),
              (Outcome{true, nlohmann::ordered_json{{"loaded", true},
                                                    {"text", nullptr},
                                                    {"data", data},
                                                    {"filename", name}}
                                 .dump()}))
        << name;
  }
}

TEST_F(CommandsTest, PickCancelAndFailures) {
  dialogs_.AnswerWith(DialogAnswer());
  EXPECT_EQ(Call("pick_vault_file", "{}"),
            (Outcome{true, R"({"loaded":false,"text":null,"filename":null})"}));
  dialogs_.AnswerPath((dir_ / "absent.json").string());
  EXPECT_EQ(Call("pick_vault_file", "{}"),
            (Outcome{false, "read failed: No such file or directory", ErrorKind::kUnreadable}));
  dialogs_.AnswerPath(dir_.string());
  EXPECT_EQ(Call("pick_vault_file", "{}"),
            (Outcome{false, "read failed: Is a directory", ErrorKind::kUnreadable}));
  // Larger than the largest picture too: refused on its size before a byte of it is read.
  {
    std::ofstream(dir_ / "huge.json").close();
    fs::resize_file(dir_ / "huge.json", kMaxOtherFileBytes + 1);
  }
  dialogs_.AnswerPath((dir_ / "huge.json").string());
  EXPECT_EQ(Call("pick_vault_file", "{}"),
            (Outcome{false, "read failed: file is larger than the 3 MiB limit", ErrorKind::kTooLarge}));
  dialogs_.AnswerWith(FakeFileDialogs::Drop{});
  EXPECT_EQ(Call("pick_vault_file", "{}"),
            (Outcome{false, "open dialog channel closed: channel closed"}));
}

// A command without a result replies with the JSON text "null". Both ways for the facility to
// fail, at a write or already at setup, reach the page under the same prefix.
TEST_F(CommandsTest, CopyReplacesTheClipboardOrReportsTheFacility) {
  EXPECT_EQ(Call("copy_to_clipboard", R"({"text":"ZMT-VAULT-V2.abc"})"), (Outcome{true, "null"}));
  EXPECT_EQ(clip_->Content(), "ZMT-VAULT-V2.abc");

  ClipboardFacility broken_at_write{std::make_unique<FakeClipboard>("owner went away")};
  ClipboardFacility broken_at_setup{std::string("no display")};
  for (auto [facility, expected] : {std::pair{&broken_at_write, "owner went away"},
                                    std::pair{&broken_at_setup, "no display"}}) {
    // A handler of its own for each broken facility. The keeping pointer is left null, since only
    // the copy command is called on it.
    CommandHandler h{CommandHost{&dialogs_, facility, &pool_, ProcessEnv()}};
    std::promise<Outcome> done;
    // The reply refers to the local promise, so the iteration must not end before get() has
    // returned.
    h.Call("copy_to_clipboard", R"({"text":"t"})", [&](const Outcome& o) { done.set_value(o); });
    EXPECT_EQ(done.get_future().get(),
              (Outcome{false, std::string("clipboard write failed: ") + expected}));
  }
}

// The opened message goes to the clipboard as a secret, and the page learns when it is cleared;
// the vault line stays an ordinary copy.
TEST_F(CommandsTest, SecretCopyIsMarkedAndSaysWhenItIsCleared) {
  EXPECT_EQ(Call("copy_secret_to_clipboard", R"({"text":"Door code 2580"})"),
            (Outcome{true, R"({"clears_in_seconds":30})"}));
  EXPECT_EQ(clip_->Content(), "Door code 2580");
  EXPECT_TRUE(clip_->LastWasSecret());
  EXPECT_EQ(Call("copy_to_clipboard", R"({"text":"ZMT-VAULT-V2.abc"})"), (Outcome{true, "null"}));
  EXPECT_FALSE(clip_->LastWasSecret());

  ClipboardFacility broken{std::string("no display")};
  CommandHandler h{CommandHost{&dialogs_, &broken, &pool_, ProcessEnv()}};
  std::promise<Outcome> done;
  h.Call("copy_secret_to_clipboard", R"({"text":"t"})", [&](const Outcome& o) { done.set_value(o); });
  EXPECT_EQ(done.get_future().get(), (Outcome{false, "clipboard write failed: no display"}));
}

// Copies waiting for the main thread must leave the workers free, and when the main thread drops
// the writes (the event loop ended) every copy still gets its answer.
TEST_F(CommandsTest, CopiesWaitingForTheClipboardHoldNoWorkerAndCloseWhenDropped) {
  // From here on writes stay pending until the test releases or drops them, as when the main
  // thread is busy.
  clip_->Hold();
  constexpr int kCopies = 6;  // more than the pool's threads
  std::vector<std::shared_ptr<std::promise<Outcome>>> copies;
  for (int i = 0; i < kCopies; ++i) {
    auto done = std::make_shared<std::promise<Outcome>>();
    copies.push_back(done);
    // Each copy starts inside a pool task, where a blocking command would occupy one of the two
    // threads.
    pool_.Spawn([this, done] {
      handler_.Call("copy_to_clipboard", R"({"text":"t"})",
                    [done](Outcome o) { done->set_value(std::move(o)); });
    });
  }
  dialogs_.AnswerWith(DialogAnswer());
  // Would never arrive if each copy held a worker until its write ran.
  EXPECT_EQ(Call("pick_vault_file", "{}"),
            (Outcome{true, R"({"loaded":false,"text":null,"filename":null})"}));
  while (clip_->HeldCount() < kCopies) std::this_thread::yield();

  // The loop above has seen all six writes held, so this one call drops every copy's write.
  clip_->DropHeld();
  for (auto& copy : copies) {
    auto f = copy->get_future();
    EXPECT_EQ(AwaitOrFail(f, "a dropped copy's answer"),
              (Outcome{false, "clipboard write failed: the application is closing"}));
  }
}

// A page script that asks for dialog after dialog gets one: the rest are refused at once, each
// with its command's prefix, until the one on screen is answered.
TEST_F(CommandsTest, OneDialogAtATime) {
  Put(dir_ / "box.vault.json", "{}");
  dialogs_.AnswerPath((dir_ / "box.vault.json").string());
  dialogs_.Hold();
  auto first = std::make_shared<std::promise<Outcome>>();
  handler_.Call("pick_vault_file", "{}", [first](Outcome o) { first->set_value(std::move(o)); });
  EXPECT_EQ(Call("pick_vault_file", "{}"),
            (Outcome{false, "open dialog refused: another dialog is already open"}));
  EXPECT_EQ(Save("a.vault.json", "x"),
            (Outcome{false, "save dialog refused: another dialog is already open"}));
  EXPECT_EQ(dialogs_.Shown().size(), 1u);
  dialogs_.ReleaseHeld();
  auto answered = first->get_future();
  EXPECT_EQ(AwaitOrFail(answered, "the first pick's reply"),
            (Outcome{true, R"({"loaded":true,"text":"{}","filename":"box.vault.json"})"}));
  // Answered, the dialog is gone: the next one may come.
  EXPECT_EQ(Call("pick_vault_file", "{}"),
            (Outcome{true, R"({"loaded":true,"text":"{}","filename":"box.vault.json"})"}));
}

TEST_F(CommandsTest, PrintAnswersWhenTheDialogEndsAndSharesTheOneDialogRule) {
  const std::pair<std::optional<PrintAnswer>, Outcome> cases[] = {
      {PrintAnswer{}, Outcome{true, R"({"printed":false})"}},
      {PrintAnswer{true, ""}, Outcome{true, R"({"printed":true})"}},
      {PrintAnswer{false, "the printer is out of paper"},
       Outcome{false, "print failed: the printer is out of paper"}},
      {std::nullopt, Outcome{false, "print dialog channel closed: channel closed"}},
  };
  for (const auto& [answer, outcome] : cases) {
    auto first = std::make_shared<std::promise<Outcome>>();
    handler_.Call("print_page", "{}", [first](Outcome o) { first->set_value(std::move(o)); });
    ASSERT_EQ(printer_.Open(), 1u);
    // While it is open, no other dialog comes, of either kind.
    EXPECT_EQ(Call("print_page", "{}"),
              (Outcome{false, "print dialog refused: another dialog is already open"}));
    EXPECT_EQ(Save("a.vault.json", "x"),
              (Outcome{false, "save dialog refused: another dialog is already open"}));
    EXPECT_EQ(printer_.Open(), 1u);
    printer_.Answer(answer);
    auto answered = first->get_future();
    EXPECT_EQ(AwaitOrFail(answered, "the print's reply"), outcome);
  }
  // Ended, the dialog lets a file dialog come, and the file dialog holds off a print.
  dialogs_.Hold();
  auto save = std::make_shared<std::promise<Outcome>>();
  handler_.Call("pick_vault_file", "{}", [save](Outcome o) { save->set_value(std::move(o)); });
  EXPECT_EQ(Call("print_page", "{}"),
            (Outcome{false, "print dialog refused: another dialog is already open"}));
  EXPECT_EQ(printer_.Open(), 0u);
  dialogs_.ReleaseHeld();
  auto picked = save->get_future();
  EXPECT_TRUE(AwaitOrFail(picked, "the pick's reply").has_value());
}

// A written file is a kept vault: the save says so itself. A cancel or a failure keeps nothing.
TEST_F(CommandsTest, ASavedFileMarksTheVaultKept) {
  keeping_.SetUnkept(true);
  dialogs_.AnswerWith(DialogAnswer());
  EXPECT_EQ(Save("a.vault.json", "x"), (Outcome{true, R"({"saved":false,"path":null})"}));
  dialogs_.AnswerPath((dir_ / "missing" / "a.vault.json").string());
  EXPECT_FALSE(Save("a.vault.json", "x").ok);
  EXPECT_TRUE(keeping_.Unkept());
  dialogs_.AnswerPath((dir_ / "a.vault.json").string());
  EXPECT_TRUE(Save("a.vault.json", "x").ok);
  EXPECT_FALSE(keeping_.Unkept());
}

// Kept follows the vault it was for: a save of vault A whose dialog was still open when vault B
// was sealed keeps A, and leaves B unkept.
TEST_F(CommandsTest, ASaveThatEndsAfterANewerSealKeepsOnlyItsOwnVault) {
  const auto save_of = [this](const std::string& vault, const std::string& file) {
    dialogs_.AnswerPath((dir_ / file).string());
    return Call("save_vault_file",
                nlohmann::json{{"payload", {{"filename", file}, {"text", "x"}, {"vault", vault}}}}
                    .dump());
  };
  const auto report = [this](bool unkept, const std::string& vault) {
    return Call("set_unkept_vault", nlohmann::json{{"unkept", unkept}, {"vault", vault}}.dump());
  };
  EXPECT_TRUE(report(true, "A").ok);
  EXPECT_TRUE(report(true, "B").ok);  // sealed while A's dialog was open
  EXPECT_TRUE(save_of("A", "a.vault.json").ok);
  EXPECT_TRUE(keeping_.Unkept());
  EXPECT_TRUE(save_of("B", "b.vault.json").ok);
  EXPECT_FALSE(keeping_.Unkept());
  // Before the newer seal's report, a save of the older one keeps what was reported.
  EXPECT_TRUE(report(true, "C").ok);
  EXPECT_TRUE(save_of("C", "c.txt").ok);
  EXPECT_FALSE(keeping_.Unkept());
  EXPECT_EQ(Call("set_unkept_vault", R"({"unkept":true,"vault":1})"),
            (Outcome{false,
                     "invalid args `vault` for command `set_unkept_vault`: invalid type: number, "
                     "expected a string for key `vault`"}));
}

// The page reports every change, so the latest report is what quitting sees, in either direction.
TEST_F(CommandsTest, UnkeptVaultFollowsThePagesLatestReport) {
  EXPECT_FALSE(keeping_.Unkept());
  // Covers a repeated report as well as changes both ways, so a flag that merely toggles or sticks
  // at true would fail.
  for (const bool unkept : {true, true, false, true, false}) {
    EXPECT_EQ(Call("set_unkept_vault", nlohmann::json{{"unkept", unkept}}.dump()),
              (Outcome{true, "null"}));
    EXPECT_EQ(keeping_.Unkept(), unkept);
  }
}

TEST_F(CommandsTest, TypedMessageFollowsThePagesLatestReportAndTellsTheWatcher) {
  int told = 0;
  keeping_.Watch([&told] { ++told; });
  for (const bool typed : {true, false, true}) {
    EXPECT_EQ(Call("set_typed_message", nlohmann::json{{"typed", typed}}.dump()),
              (Outcome{true, "null"}));
    EXPECT_EQ(keeping_.TypedMessage(), typed);
  }
  EXPECT_FALSE(keeping_.Unkept());
  EXPECT_EQ(told, 3);
}

TEST_F(CommandsTest, ArgumentErrorsNameCommandArgumentAndMemberAndRunNothing) {
  const std::pair<std::string, std::string> cases[] = {
      {"save_vault_file {}",
       "invalid args `payload` for command `save_vault_file`: missing required key `payload`"},
      {R"(save_vault_file {"payload":"x"})",
       "invalid args `payload` for command `save_vault_file`: invalid type: string, expected an "
       "object for key `payload`"},
      {R"(save_vault_file {"payload":null})",
       "invalid args `payload` for command `save_vault_file`: invalid type: null, expected an "
       "object for key `payload`"},
      {R"(save_vault_file {"payload":{"filename":"a.txt"}})",
       "invalid args `payload` for command `save_vault_file`: missing field `text`"},
      {R"(save_vault_file {"payload":{"text":"t"}})",
       "invalid args `payload` for command `save_vault_file`: missing field `filename`"},
      {R"(save_vault_file {"payload":{"filename":1,"text":"t"}})",
       "invalid args `payload` for command `save_vault_file`: invalid type: number, expected a "
       "string for field `filename`"},
      {R"(save_vault_file {"payload":{"filename":"a","text":["t"]}})",
       "invalid args `payload` for command `save_vault_file`: invalid type: array, expected a "
       "string for field `text`"},
      {R"(save_vault_file {"payload":{"filename":"a","text":"t","text":"u"}})",
       "invalid args `payload` for command `save_vault_file`: duplicate field `text`"},
      {R"(save_vault_file {"payload":{"filename":"a","text":"t"},"payload":{"filename":"a","text":"t"}})",
       "invalid args `payload` for command `save_vault_file`: duplicate key `payload`"},
      {"copy_to_clipboard {}",
       "invalid args `text` for command `copy_to_clipboard`: missing required key `text`"},
      {"copy_to_clipboard []",
       "invalid args `text` for command `copy_to_clipboard`: missing required key `text`"},
      {R"(copy_to_clipboard {"text":false})",
       "invalid args `text` for command `copy_to_clipboard`: invalid type: boolean, expected a "
       "string for key `text`"},
      {R"(copy_to_clipboard {"text":"a","text":"b"})",
       "invalid args `text` for command `copy_to_clipboard`: duplicate key `text`"},
      {"set_unkept_vault {}",
       "invalid args `unkept` for command `set_unkept_vault`: missing required key `unkept`"},
      {R"(set_unkept_vault {"unkept":"true"})",
       "invalid args `unkept` for command `set_unkept_vault`: invalid type: string, expected a "
       "boolean for key `unkept`"},
      {R"(set_unkept_vault {"unkept":1})",
       "invalid args `unkept` for command `set_unkept_vault`: invalid type: number, expected a "
       "boolean for key `unkept`"},
      {R"(copy_secret_to_clipboard {"text":1})",
       "invalid args `text` for command `copy_secret_to_clipboard`: invalid type: number, "
       "expected a string for key `text`"},
      {"set_typed_message {}",
       "invalid args `typed` for command `set_typed_message`: missing required key `typed`"},
      {R"(set_unkept_vault {"unkept":true,"unkept":false})",
       "invalid args `unkept` for command `set_unkept_vault`: duplicate key `unkept`"},
  };
  for (const auto& [call_text, error] : cases) {
    const auto space = call_text.find(' ');
    EXPECT_EQ(Call(call_text.substr(0, space), call_text.substr(space + 1)),
              (Outcome{false, error}));
  }
  EXPECT_TRUE(dialogs_.Shown().empty());
  EXPECT_EQ(clip_->Content(), std::nullopt);
  EXPECT_FALSE(keeping_.Unkept());
}

// Repeats are refused just for members the command reads: `mime` may appear twice here, while a
// second `text` is an error in the test above.
TEST_F(CommandsTest, IgnoredMembersMayRepeatAndBodiesMustBeJson) {
  dialogs_.AnswerWith(DialogAnswer());
  EXPECT_TRUE(
      Call("save_vault_file", R"({"payload":{"filename":"a","text":"t","mime":1,"mime":2}})").ok);
  // The pick takes no arguments, yet its body must still parse. The check stops at the prefix
  // because the rest is the detail of the parse error.
  const Outcome bad = Call("pick_vault_file", "{");
  EXPECT_FALSE(bad.ok);
  EXPECT_THAT(bad.body, testing::StartsWith("invalid args for command `pick_vault_file`: "));
}

}  // namespace
}  // namespace dovro
