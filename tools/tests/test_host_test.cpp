// Starts the real test host binary and talks to it with a real HTTP client.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <thread>

#include "core/assets/content_security_policy.hpp"

// Declared for posix_spawn, which hands the test's own environment to the host process.
extern char** environ;

namespace quillane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the test host binary as a child wired to two pipes and parses its first output line into
// url, port and key; destroying it kills and reaps the child.
class TestHostProcess {
 public:
  explicit TestHostProcess(const fs::path& data_folder) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The child must not hold the write end of its own input pipe, or close_stdin would never
    // reach it as end of input; the read end of its output pipe is of no use to it either.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string binary = QUILLANE_TEST_HOST, folder = data_folder.string();
    char flag[] = "--data-folder";
    char* argv[] = {const_cast<char*>(binary.c_str()), flag, const_cast<char*>(folder.c_str()), nullptr};
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv, environ) != 0) throw std::runtime_error("spawn failed");
    posix_spawn_file_actions_destroy(&actions);
    // Closing out[1] here lets a read of stdout_ end with 0 if the child exits before printing,
    // instead of waiting forever.
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];

    // The line is read one byte at a time so nothing past its newline is taken out of the pipe.
    std::string line;
    char c;
    while (read(stdout_, &c, 1) == 1 && c != '\n') line += c;
    std::smatch match;
    // The key must be 64 lowercase hexadecimal characters; group 1 is the origin, group 2 the
    // port, group 3 the key.
    if (!std::regex_match(line, match, std::regex("listening (http://127\\.0\\.0\\.1:(\\d+)) key=([0-9a-f]{64})")))
      throw std::runtime_error("unexpected first line: " + line);
    url = match[1];
    port = std::stoi(match[2]);
    key = match[3];
  }
  // pid_ is -1 once wait_for_exit has reaped the child, so a child that already ended is not
  // killed or waited for again.
  ~TestHostProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stdin_ >= 0) close(stdin_);
    close(stdout_);
  }

  // The host treats a pipe on its standard input as one that can close, and stops once reading it
  // reaches end of input.
  void close_stdin() {
    close(stdin_);
    stdin_ = -1;
  }
  void signal(int number) { kill(pid_, number); }

  // The exit status, or -1 when it has not ended within the time.
  int wait_for_exit(std::chrono::seconds limit = std::chrono::seconds(10)) {
    // Polls without blocking every 20 milliseconds, so a host that hangs fails the test after the
    // limit instead of hanging it.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        // A normal exit gives its status; death by a signal gives 128 plus its number, as shells
        // report it, so SIGKILL gives 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  std::string url, key;
  int port = 0;

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1;
};

// Percent-encodes every byte except letters, digits, '_' and '-', so "plugin:sql|load" becomes
// "plugin%3Asql%7Cload"; the buffer holds "%XX" and its terminating NUL.
std::string encoded(const std::string& command) {
  std::string out;
  for (unsigned char c : command) {
    char buffer[4];
    if (std::isalnum(c) || c == '_' || c == '-') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

class TestHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named by process and test so concurrent runs do not share one, and is cleared
    // first of anything an earlier run left.
    folder = fs::temp_directory_path() /
             ("quillane-test-host-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    host = std::make_unique<TestHostProcess>(folder);
    client = std::make_unique<httplib::Client>("127.0.0.1", host->port);
  }
  void TearDown() override {
    // The host is killed before its data folder is removed.
    host.reset();
    fs::remove_all(folder);
  }

  // Posts a command as the page does: its name encoded into the path after "/ipc/", the invoke key
  // in a header, the arguments as a JSON body.
  httplib::Result invoke(const std::string& command, const json& args) {
    return client->Post("/ipc/" + encoded(command), {{"Quillane-Invoke-Key", host->key}}, args.dump(), "application/json");
  }

  fs::path folder;
  std::unique_ptr<TestHostProcess> host;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(TestHostTest, LoadsMigratesAndSelectsFromARealDatabaseFile) {
  // Loading runs the migrations, which create the file in the data folder and the table named
  // classes.
  const auto load = invoke("plugin:sql|load", {{"db", "sqlite:seating.db"}});
  ASSERT_TRUE(load);
  EXPECT_EQ(load->status, 200) << load->body;
  EXPECT_EQ(json::parse(load->body), "sqlite:seating.db");
  EXPECT_TRUE(fs::exists(folder / "seating.db"));

  // The $1 placeholder is bound from values, and rows come back as an array of objects keyed by
  // column name.
  const auto select = invoke("plugin:sql|select",
                             {{"db", "sqlite:seating.db"},
                              {"query", "SELECT name FROM sqlite_master WHERE type = 'table' AND name = $1"},
                              {"values", {"classes"}}});
  ASSERT_TRUE(select);
  EXPECT_EQ(select->status, 200);
  EXPECT_EQ(select->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(json::parse(select->body), json::parse(R"([{"name":"classes"}])"));

  // A database that was never loaded is refused with status 400 and a JSON string as the body.
  const auto failing =
      invoke("plugin:sql|select", {{"db", "sqlite:other.db"}, {"query", "SELECT 1"}, {"values", json::array()}});
  ASSERT_TRUE(failing);
  EXPECT_EQ(failing->status, 400);
  EXPECT_EQ(json::parse(failing->body), "database sqlite:other.db not loaded");
}

TEST_F(TestHostTest, ServesThePageWithAPolicyThatAdmitsItsBridge) {
  const auto page = client->Get("/records?x=1");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html");
  EXPECT_EQ(page->get_header_value("Access-Control-Allow-Origin"), host->url);
  // Found by hand: std::regex recurses once a character, and the inline
  // script is long enough to overflow a sanitized test's stack.
  const auto open = page->body.find("<script>");
  ASSERT_NE(open, std::string::npos);
  const auto close = page->body.find("</script>", open);
  ASSERT_NE(close, std::string::npos);
  // 8 is the length of "<script>", so script is exactly the text between the tags, the text the
  // policy's digest must cover.
  const std::string script = page->body.substr(open + 8, close - open - 8);
  EXPECT_NE(script.find(host->url + "/ipc/"), std::string::npos);
  EXPECT_NE(script.find(host->key), std::string::npos);
  // The policy must name the digest of that exact text right after 'self' in script-src.
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("script-src 'self' " + script_digest(script)),
            std::string::npos);
}

TEST_F(TestHostTest, RefusesCallsWithoutTheKeyOrFromAnotherOrigin) {
  const std::string body = R"({"db":"sqlite:seating.db"})";
  const auto no_key = client->Post("/ipc/" + encoded("plugin:sql|load"), body, "application/json");
  ASSERT_TRUE(no_key);
  EXPECT_EQ(no_key->status, 403);
  // The right key does not help a request whose Origin is not the host's own.
  const auto foreign = client->Post("/ipc/" + encoded("plugin:sql|load"),
                                    {{"Quillane-Invoke-Key", host->key}, {"Origin", "http://evil.example"}}, body,
                                    "application/json");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  EXPECT_FALSE(fs::exists(folder / "seating.db")) << "nothing may run for a refused call";

  // A command the host will not run is a 400 with a string message, not a 403.
  const auto unknown = invoke("plugin:window|set_title", json::object());
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 400);
  EXPECT_TRUE(json::parse(unknown->body).is_string());
}

TEST_F(TestHostTest, SurvivesMalformedRequests) {
  // Nonsense of several kinds, then a well-formed request that must still work.
  EXPECT_TRUE(client->Post("/ipc/%ZZ", {{"Quillane-Invoke-Key", host->key}}, "\xFF\xFE", "application/json"));
  // A true Result only means an answer arrived; 1 << 20 is a megabyte of unclosed '[' after an
  // empty command name.
  EXPECT_TRUE(client->Post("/ipc/", {{"Quillane-Invoke-Key", host->key}}, std::string(1 << 20, '['), "application/json"));
  EXPECT_TRUE(client->Get("/" + std::string(4000, '%')));
  const auto page = client->Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
}

// Nesting this deep once overflowed the stack of the thread copying the values.
TEST_F(TestHostTest, RefusesArgumentsNestedTooDeepAndKeepsServing) {
  // The database is loaded first so the refusal comes from the depth check and not from an
  // unloaded database.
  ASSERT_EQ(invoke("plugin:sql|load", {{"db", "sqlite:seating.db"}})->status, 200);
  const std::size_t depth = 65000;
  std::string objects;
  // objects is 65000 nested {"a": ... } around a 1; the select gets the same depth of bare arrays.
  for (std::size_t i = 0; i < depth; ++i) objects += R"({"a":)";
  objects += "1" + std::string(depth, '}');
  for (const auto& [command, values] : {std::pair{"plugin:sql|select", std::string(depth, '[') + std::string(depth, ']')},
                                        std::pair{"plugin:sql|execute", "[" + objects + "]"}}) {
    const auto body = R"({"db":"sqlite:seating.db","query":"SELECT $1","values":)" + values + "}";
    const auto answer = client->Post("/ipc/" + encoded(command), {{"Quillane-Invoke-Key", host->key}}, body, "application/json");
    ASSERT_TRUE(answer) << command << ": no answer";
    EXPECT_EQ(answer->status, 400) << command;
    EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), host->url);
    // Both are refused with the same message naming the command, and still carry the origin
    // header.
    EXPECT_EQ(json::parse(answer->body),
              "the arguments of " + std::string(command) + " are nested more than 256 levels deep");
  }
  const auto select = invoke("plugin:sql|select", {{"db", "sqlite:seating.db"}, {"query", "SELECT 1 AS one"}, {"values", json::array()}});
  ASSERT_TRUE(select);
  EXPECT_EQ(json::parse(select->body), json::parse(R"([{"one":1}])"));
}

// Odd addresses and content types get the answers of docs/ipc.md, key or no key.
TEST_F(TestHostTest, AnswersOddAddressesAndContentTypesWithJson) {
  // Each case names an address, a content type, whether the key is sent, and the status and JSON
  // string expected.
  struct Case {
    std::string name, path, content_type;
    bool keyed;
    int status;
    std::string text;
  };
  const std::string multipart = "multipart/form-data; boundary=xyz";
  // The key check comes first: unkeyed cases get 403 whatever is wrong with the address or type,
  // while keyed ones tell a line feed after the command (not allowed) from a carriage return
  // before it (not found).
  const std::vector<Case> cases = {
      {"line feed", "/ipc/plugin%3Asql%7Cload%0A", "application/json", true, 400,
       "Command plugin:sql|load\n not allowed by ACL"},
      {"carriage return", "/ipc/%0Dplugin%3Asql%7Cload", "application/json", true, 400, "Command \rplugin:sql|load not found"},
      {"line feed, no key", "/ipc/plugin%3Asql%7Cload%0A", "application/json", false, 403, "invalid invoke key"},
      {"multipart", "/ipc/plugin%3Asql%7Cload", multipart, true, 415, "unsupported content type: multipart/form-data"},
      {"multipart, no key", "/ipc/plugin%3Asql%7Cload", multipart, false, 403, "invalid invoke key"},
      {"multipart, no boundary", "/ipc/plugin%3Asql%7Cload", "multipart/form-data", true, 415,
       "unsupported content type: multipart/form-data"},
  };
  // A well-formed multipart body, so the refusal rests on the content type alone.
  const std::string form = "--xyz\r\nContent-Disposition: form-data; name=\"db\"\r\n\r\nsqlite:seating.db\r\n--xyz--\r\n";
  for (const auto& c : cases) {
    httplib::Headers headers;
    if (c.keyed) headers.emplace("Quillane-Invoke-Key", host->key);
    const auto answer = client->Post(c.path, headers, c.content_type.starts_with("multipart") ? form : "{}", c.content_type);
    ASSERT_TRUE(answer) << c.name << ": no answer";
    EXPECT_EQ(answer->status, c.status) << c.name;
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json") << c.name;
    EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), host->url) << c.name;
    // Parsing without exceptions turns a body that is not JSON into a discarded value, failing the
    // comparison instead of aborting the test.
    EXPECT_EQ(json::parse(answer->body, nullptr, false), c.text) << c.name << ": " << answer->body;
  }
  // None of the odd requests loaded the database, and an ordinary load still works after them.
  EXPECT_FALSE(fs::exists(folder / "seating.db"));
  const auto load = invoke("plugin:sql|load", {{"db", "sqlite:seating.db"}});
  ASSERT_TRUE(load);
  EXPECT_EQ(load->status, 200);
}

// A read of a pipe would wait for a writer: it must neither hold a worker nor the end of the process.
TEST_F(TestHostTest, RefusesToReadAPickedPipeAndStillEndsOnSigterm) {
  const fs::path outside = folder.parent_path() / (folder.filename().string() + "-files");
  fs::create_directories(outside);
  const fs::path pipe = outside / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const httplib::Headers keyed{{"Quillane-Invoke-Key", host->key}};
  // Scripting the pipe as the next open answer admits it to read_file, which must still refuse it
  // as not a regular file.
  ASSERT_EQ(client->Post("/__test/dialogs", keyed, json{{"open", {pipe.string()}}}.dump(), "application/json")->status, 200);
  ASSERT_EQ(json::parse(invoke("plugin:dialog|open", {{"options", json::object()}})->body), pipe.string());

  // More reads at once than the host has workers.
  std::vector<std::future<std::string>> reads;
  // hardware_concurrency can return 0, so at least 4 reads are made.
  for (unsigned i = 0; i < std::max(4u, std::thread::hardware_concurrency() + 2); ++i)
    reads.push_back(std::async(std::launch::async, [&] {
      // Each read has its own client and connection, so the reads overlap; a read left blocked
      // past 60 seconds shows as "no answer".
      httplib::Client own("127.0.0.1", host->port);
      own.set_read_timeout(60, 0);
      const auto read = own.Post("/ipc/" + encoded("plugin:fs|read_file"), keyed, json{{"path", pipe.string()}}.dump(),
                                 "application/json");
      return read ? read->body : std::string("no answer");
    }));
  for (auto& read : reads)
    EXPECT_EQ(read.get(), json("failed to open file at path: " + pipe.string() + " with error: not a regular file").dump());
  const auto message = invoke("plugin:dialog|message", {{"message", "still here"}});
  ASSERT_TRUE(message);
  EXPECT_EQ(message->status, 200);

  // SIGTERM must still end the host with status 0 after the pipe reads.
  host->signal(SIGTERM);
  EXPECT_EQ(host->wait_for_exit(), 0);
  fs::remove_all(outside);
}

// The file commands with scripted dialog answers, as the page's backup, restore and import use them.
TEST_F(TestHostTest, ScriptedDialogAnswersAdmitExactlyThePickedFiles) {
  const fs::path outside = folder.parent_path() / (folder.filename().string() + "-files");
  fs::create_directories(outside);
  const fs::path roster = outside / "名单.xlsx", backup = outside / "Quillane备份.db";
  { std::ofstream(roster) << "roster"; }
  const httplib::Headers keyed{{"Quillane-Invoke-Key", host->key}};
  auto script = [&](const json& answers) { return client->Post("/__test/dialogs", keyed, answers.dump(), "application/json"); };
  auto body_of = [](const httplib::Result& result) { return result ? json::parse(result->body) : json("no answer"); };

  // Scripting answers needs the key like any other call, and a number among the answers makes the
  // request a 400.
  EXPECT_EQ(client->Post("/__test/dialogs", json{{"open", {roster}}}.dump(), "application/json")->status, 403);
  EXPECT_EQ(script(json{{"open", {"x", 5}}})->status, 400);
  // null scripts a cancel for the second open; the save answer is a path that does not exist yet.
  ASSERT_EQ(script(json{{"open", {roster.string(), nullptr}}, {"save", {backup.string()}}})->status, 200);

  // Before a dialog picks it, the roster is outside what the fs commands may read.
  EXPECT_EQ(body_of(invoke("plugin:fs|read_file", {{"path", roster.string()}})),
            "forbidden path: " + roster.string());
  const json filters = {{{"name", "Excel"}, {"extensions", {"xlsx", "xls"}}}};
  // The options given, filters and all, are recorded as the first request in the report.
  EXPECT_EQ(body_of(invoke("plugin:dialog|open", {{"options", {{"filters", filters}, {"multiple", false}}}})), roster.string());
  EXPECT_TRUE(body_of(invoke("plugin:dialog|open", {{"options", json::object()}})).is_null()) << "the scripted cancel";
  // Once picked, the file reads back as raw bytes rather than JSON.
  const auto read = invoke("plugin:fs|read_file", {{"path", roster.string()}});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->get_header_value("Content-Type"), "application/octet-stream");
  EXPECT_EQ(read->body, "roster");
  // Picking a file for reading does not let the opener open it.
  EXPECT_EQ(body_of(invoke("plugin:opener|open_path", {{"path", roster.string()}})),
            "Not allowed to open path " + roster.string());

  EXPECT_EQ(body_of(invoke("plugin:dialog|save", {{"options", {{"defaultPath", "Quillane备份.db"}}}})), backup.string());
  // write_file takes its path, percent-encoded, and its options as headers, and the file's bytes
  // as the raw body.
  const auto written = client->Post("/ipc/" + encoded("plugin:fs|write_file"),
                                    {{"Quillane-Invoke-Key", host->key}, {"path", encoded(backup.string())}, {"options", "undefined"}},
                                    "copy", "application/octet-stream");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->status, 200) << written->body;
  // The path the save dialog returned may be written and then opened, which the opener only
  // records; open_path answers null.
  EXPECT_TRUE(body_of(invoke("plugin:opener|open_path", {{"path", backup.string()}})).is_null());

  const json report = body_of(client->Get("/__test/dialogs", keyed));
  // Three requests, the two opens and the save; opened holds only the backup, not the refused
  // roster.
  EXPECT_EQ(report["requests"].size(), 3u);
  EXPECT_EQ(report["requests"][0]["filters"], filters);
  EXPECT_EQ(report["requests"][2]["proposedName"], "Quillane备份.db");
  EXPECT_EQ(report["opened"], json::array({backup.string()}));
  fs::remove_all(outside);
}

TEST_F(TestHostTest, GrantsTheDatabaseFileAndRefusesItsNeighbours) {
  ASSERT_EQ(invoke("plugin:sql|load", {{"db", "sqlite:seating.db"}})->status, 200);
  // With baseDir 14 the relative path resolves inside the data folder, as the error for the
  // neighbour below shows.
  const auto database = invoke("plugin:fs|read_file", {{"path", "seating.db"}, {"options", {{"baseDir", 14}}}});
  ASSERT_TRUE(database);
  EXPECT_EQ(database->status, 200);
  // The first 15 bytes of an SQLite database file are its header text, so this is the real file.
  EXPECT_EQ(database->body.substr(0, 15), "SQLite format 3");
  // The write-ahead log beside it is refused although it shares the folder and the name.
  const auto neighbour = invoke("plugin:fs|read_file", {{"path", "seating.db-wal"}, {"options", {{"baseDir", 14}}}});
  ASSERT_TRUE(neighbour);
  EXPECT_EQ(json::parse(neighbour->body), "forbidden path: " + (folder / "seating.db-wal").string());
  EXPECT_EQ(json::parse(invoke("plugin:window|set_title", {{"title", "x"}})->body),
            "Command plugin:window|set_title not allowed by ACL");
}

TEST_F(TestHostTest, EndsWhenItsInputClosesOrOnSigterm) {
  // With standard input a pipe, its close alone ends the host, with status 0.
  host->close_stdin();
  EXPECT_EQ(host->wait_for_exit(), 0);

  // A second host on the same folder then checks SIGTERM.
  TestHostProcess second(folder);
  second.signal(SIGTERM);
  EXPECT_EQ(second.wait_for_exit(), 0);
}

}  // namespace
}  // namespace quillane
