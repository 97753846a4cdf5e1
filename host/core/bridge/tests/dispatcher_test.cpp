/*
 * Tests Dispatcher through call() with an echo service, a deny list and a two-thread pool. The
 * cases cover lookup-failure texts, refusals that never reach run, work on a worker thread, thrown
 * exceptions turned into texts, and calls answered through accept.
 */
#include "core/bridge/dispatcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

namespace quillane {
namespace {

// A service with an "echo" command that answers its arguments and the thread it ran on.
class EchoPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "echo"; }
  bool has_command(std::string_view command) const override {
    // "throw" makes run throw, and "ordered" is taken by accept; "echo" goes to run.
    return command == "echo" || command == "throw" || command == "ordered";
  }
  CommandResponse run(std::string_view command, const CommandRequest& request) override {
    // runs counts calls to run, so the tests can show that refused, unknown or accepted calls
    // never reach it.
    runs.fetch_add(1);
    if (command == "throw") throw std::runtime_error("broken service");
    std::ostringstream thread;
    thread << std::this_thread::get_id();
    return CommandResponse::ok(Json{{"args", request.args}, {"thread", thread.str()}});
  }
  bool accept(std::string_view command, CommandRequest& request,
              const std::function<void(CommandResponse)>& reply) override {
    // Any other command returns false and so falls back to run on a worker.
    if (command != "ordered") return false;
    // The accepted call is answered synchronously on the dispatching thread, before accept
    // returns.
    reply(CommandResponse::ok(request.args));
    return true;
  }
  std::atomic<int> runs = 0;
};

class DenyList final : public PermissionAuthority {
 public:
  Outcome<> admit(const CommandRequest& request) const override {
    // Only this one command from the "intruder" window is refused; every other call is admitted.
    if (request.name == "plugin:echo|echo" && request.context.window_label == "intruder")
      return Failure{"Command " + request.name + " not allowed by ACL"};
    return {};
  }
};

class DispatcherTest : public ::testing::Test {
 protected:
  std::shared_ptr<EchoPlugin> echo = std::make_shared<EchoPlugin>();
  // echo is declared first, so it is built before the dispatcher that copies it into its plugin
  // list.
  Dispatcher dispatcher{{echo}, std::make_shared<DenyList>(), std::make_shared<WorkerPool>(2)};

  // Blocks until the dispatcher replies, whichever thread the reply comes from.
  CommandResponse call(std::string name, Json args = Json::object(), std::string window = "main") {
    CommandRequest request;
    request.name = std::move(name);
    request.args = std::move(args);
    request.context.window_label = std::move(window);
    return dispatcher.call(std::move(request));
  }
};

TEST_F(DispatcherTest, AnswersLookupFailuresWithTheirTexts) {
  struct Case {
    std::string name;
    std::string expected;
  };
  // "plugin:echo" has no "|", so its command is empty and the text has two spaces. "plugin:|echo"
  // has an empty service name.
  const Case cases[] = {
      {"greet", "Command greet not found"},
      {"plugin:nope|echo", "plugin nope not found"},
      {"plugin:echo|missing", "Command missing not found"},
      {"plugin:echo", "Command  not found"},
      {"plugin:|echo", "plugin  not found"},
      // Names that are not UTF-8 still give texts that can travel as JSON.
      {"plugin:\xff|echo", "plugin \xef\xbf\xbd not found"},
  };
  for (const auto& c : cases) {
    const auto response = call(c.name);
    ASSERT_TRUE(response.is_error()) << c.name;
    EXPECT_EQ(response.error, c.expected) << c.name;
  }
  // No lookup failure reached run.
  EXPECT_EQ(echo->runs.load(), 0);
}

TEST_F(DispatcherTest, RefusedCallDoesNotRun) {
  const auto response = call("plugin:echo|echo", {{"x", 1}}, "intruder");
  ASSERT_TRUE(response.is_error());
  EXPECT_EQ(response.error, "Command plugin:echo|echo not allowed by ACL");
  EXPECT_EQ(echo->runs.load(), 0);
}

TEST_F(DispatcherTest, RunsCommandOnAWorkerWithItsArguments) {
  std::ostringstream caller;
  caller << std::this_thread::get_id();
  const auto response = call("plugin:echo|echo", {{"x", 1}});
  ASSERT_FALSE(response.is_error()) << response.error;
  EXPECT_EQ(response.json["args"], (Json{{"x", 1}}));
  // A thread id other than the caller's shows that run went to a pool worker.
  EXPECT_NE(response.json["thread"], caller.str());
}

TEST_F(DispatcherTest, ThrowingCommandBecomesAFailureText) {
  const auto response = call("plugin:echo|throw");
  ASSERT_TRUE(response.is_error());
  // The text is the exception's what(), passed through failure_text.
  EXPECT_EQ(response.error, "broken service");
  // The pool still serves calls afterwards.
  EXPECT_FALSE(call("plugin:echo|echo").is_error());
}

TEST_F(DispatcherTest, AcceptedCallIsAnsweredByTheServiceItself) {
  const auto response = call("plugin:echo|ordered", {{"n", 7}});
  ASSERT_FALSE(response.is_error());
  // accept echoed the arguments themselves, and runs staying 0 shows that run was skipped.
  EXPECT_EQ(response.json, (Json{{"n", 7}}));
  EXPECT_EQ(echo->runs.load(), 0);
}

TEST(ArgumentTexts, MatchTheBridgeWording) {
  EXPECT_EQ(invalid_args_text("db", "load", missing_key_reason("load", "db")),
            "invalid args `db` for command `load`: command load missing required key db");
}

}  // namespace
}  // namespace quillane
