/*
 * Exercises the file plugin's read_file and write_file commands inside a throwaway home where only
 * the application folder's seating.db is granted. Reads send the path and optional options as JSON
 * arguments. Writes send a raw body, with the path and options in %-encoded headers, the way the
 * page sends them. The tests cover which spellings of a path are admitted and whether picks
 * survive a folder being swapped. They also cover special files, argument and option errors, and
 * open options. Finally, a replacing or failed write must leave either the new file or the old one
 * whole, with no temporary file behind.
 */
#include "core/plugins/fs_plugin.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

#include "core/plugins/tests/plugin_test_support.hpp"

namespace quillane {
namespace {

using namespace testing_support;

// What the page's writeFile puts in the header "path" (encodeURIComponent).
std::string uri_component(const std::string& text) {
  // Upper-case hex digits, indexed by each half of a byte.
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    // Letters, digits and these nine marks pass through unchanged; every other byte, including
    // each byte of a multi-byte UTF-8 character, is %-escaped.
    if (std::isalnum(c) || std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back(static_cast<char>(c));
    } else {
      // For example, a space (0x20) becomes "%20" and "/" (0x2F) becomes "%2F", so a whole
      // absolute path travels as one header value.
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// Each test gets a fresh home, a scope holding only the database grant, and a plugin that resolves
// base directories against that home.
class FsPluginTest : public ::testing::Test {
 protected:
  // other.db sits beside the granted file to show the grant is for one file, not its folder;
  // secret.txt lies outside the application folder as a target for escapes.
  void SetUp() override {
    scope->grant(home.app() / "seating.db");
    write_text(home.app() / "seating.db", "database bytes");
    write_text(home.app() / "other.db", "neighbour");
    write_text(home.outside() / "secret.txt", "secret");
  }

  // Builds the JSON form of read_file; "options" is left out entirely when none is given, which is
  // different from sending null.
  CommandResponse read(const std::string& path, Json options = nullptr) {
    CommandRequest request;
    request.name = "plugin:fs|read_file";
    request.args = {{"path", path}};
    // options is moved into the request, so the caller's Json is spent.
    if (!options.is_null()) request.args["options"] = std::move(options);
    return fs.run("read_file", request);
  }

  // Builds the raw form of write_file: the content is the body, and the path and options travel
  // only as headers, each omitted when absent.
  CommandResponse write(std::optional<std::string> header_path, const std::string& content,
                        std::optional<std::string> options = std::nullopt) {
    CommandRequest request;
    request.name = "plugin:fs|write_file";
    // raw makes the plugin take raw_body as the file's bytes instead of args.
    request.raw = true;
    request.raw_body = bytes_of(content);
    if (header_path) request.headers["path"] = *header_path;
    if (options) request.headers["options"] = *options;
    return fs.run("write_file", request);
  }

  CommandResponse write_to(const std::filesystem::path& path, const std::string& content,
                           std::optional<std::string> options = std::nullopt) {
    // Encodes the whole path the way the page does, so the plugin's %-decoding is exercised on
    // every write.
    return write(uri_component(path.string()), content, std::move(options));
  }

  // Members are built in declaration order, so home exists before fs asks it for its folders.
  TemporaryHome home;
  std::shared_ptr<FileAccessScope> scope = std::make_shared<FileAccessScope>();
  // fs shares scope with the fixture, so grants and picks made in a test reach the plugin without
  // rebuilding it.
  FsPlugin fs{scope, BaseDirectories(home.folders())};
};

TEST_F(FsPluginTest, GrantsTheDatabaseFileInTheApplicationFolderAndNothingBesideIt) {
  // Both baseDir 13 and 14 lead to the application folder in this home.
  EXPECT_EQ(text_of(read("seating.db", {{"baseDir", 14}})), "database bytes");
  EXPECT_EQ(text_of(read("seating.db", {{"baseDir", 13}})), "database bytes");
  // An absolute path and its file URL reach the same granted file without any base directory.
  EXPECT_EQ(text_of(read((home.app() / "seating.db").string())), "database bytes");
  EXPECT_EQ(text_of(read("file://" + (home.app() / "seating.db").string())), "database bytes");
  // The refusal names the resolved absolute path, not the name the page sent.
  EXPECT_EQ(text_of(read("other.db", {{"baseDir", 14}})),
            "error: forbidden path: " + (home.app() / "other.db").string());
  // Without a base directory a relative name is not the application folder's file.
  EXPECT_EQ(text_of(read("seating.db")), "error: forbidden path: seating.db");
}

TEST_F(FsPluginTest, RefusesEverySpellingOfAPathOutsideTheScope) {
  // Two links inside the application folder: one to the outside file, one to the outside folder.
  std::filesystem::create_symlink(home.outside() / "secret.txt", home.app() / "to-secret");
  std::filesystem::create_symlink(home.outside(), home.app() / "out");
  // 3000 "deep/" components plus the name make a 15010-character path through folders that do not
  // exist; it must be refused, not resolved.
  const std::string long_path = [] {
    std::string path;
    for (int i = 0; i < 3000; ++i) path += "deep/";
    return path + "seating.db";
  }();
  struct Case {
    std::string path;
    Json options;
  };
  // Every case ends outside the granted file: through "..", an absolute path, a link, %-escapes,
  // an embedded NUL, or sheer length.
  const Case cases[] = {
      {"../../outside/secret.txt", {{"baseDir", 14}}},
      {(home.outside() / "secret.txt").string(), {{"baseDir", 14}}},  // absolute replaces the folder
      {"to-secret", {{"baseDir", 14}}},                                // a link out of the folder
      {"out/../seating.db", {{"baseDir", 14}}},  // ".." after a link climbs from the link's target
      {"out/secret.txt", {{"baseDir", 14}}},
      {"..%2F..%2Foutside%2Fsecret.txt", {{"baseDir", 14}}},  // JSON paths are not %-decoded
      {std::string("seating.db\0/../../outside/secret.txt", 36), {{"baseDir", 14}}},
      {long_path, {{"baseDir", 14}}},
      {"file://" + home.app().string() + "/%2E%2E/%2E%2E/outside/secret.txt", nullptr},
      {"file://" + home.app().string() + "/seating.db%00.txt", nullptr},
  };
  // Each case must fail with "forbidden path: " rather than an open error, so an escape is refused
  // before the file system is touched. Messages are cut short because the long path would flood
  // the output.
  for (const Case& c : cases) {
    const CommandResponse answer = read(c.path, c.options);
    ASSERT_TRUE(answer.is_error()) << c.path.substr(0, 80) << " was read: " << text_of(answer);
    EXPECT_TRUE(answer.error.starts_with("forbidden path: ")) << answer.error.substr(0, 120);
  }
  // A file URL with a host part is rejected as a URL, before any scope check.
  EXPECT_EQ(text_of(read("file://elsewhere/etc/passwd")), "error: invalid file URL: file://elsewhere/etc/passwd");
}

// The grant names seating.db, but once that name is a link to the outside file it is no longer
// admitted for reading or writing.
TEST_F(FsPluginTest, ADatabaseFileTurnedIntoALinkNoLongerAdmitsIt) {
  std::filesystem::remove(home.app() / "seating.db");
  std::filesystem::create_symlink(home.outside() / "secret.txt", home.app() / "seating.db");
  EXPECT_TRUE(read("seating.db", {{"baseDir", 14}}).error.starts_with("forbidden path: "));
  EXPECT_TRUE(write_to("seating.db", "overwritten", R"({"baseDir":14})").error.starts_with("forbidden path: "));
  // The write did not follow the link, so the outside file keeps its bytes.
  EXPECT_EQ(read_text(home.outside() / "secret.txt"), "secret");
}

// A pick admits the file as it was resolved when chosen. A folder of its path
// swapped for a link afterwards leads to another folder, never picked.
TEST_F(FsPluginTest, APickStaysWithTheFolderItWasChosenIn) {
  // chosen is the folder a dialog picked in; other has a file of the same name with different
  // content.
  const auto chosen = home.root() / "dswap", other = home.root() / "other";
  std::filesystem::create_directories(chosen);
  std::filesystem::create_directories(other);
  write_text(chosen / "x.txt", "picked");
  write_text(other / "x.txt", "elsewhere");
  scope->add_pick(chosen / "x.txt", FileAccessScope::Origin::open_dialog);
  // A save pick may name a file that does not exist yet; the later write would create it.
  scope->add_pick(chosen / "saved.txt", FileAccessScope::Origin::save_dialog);  // not made yet
  EXPECT_EQ(text_of(read((chosen / "x.txt").string())), "picked");

  // Renaming the chosen folder away and linking its old path to other keeps every path string the
  // same, but the paths now lead elsewhere.
  std::filesystem::rename(chosen, home.root() / "dswap-before");
  std::filesystem::create_directory_symlink(other, chosen);
  EXPECT_EQ(text_of(read((chosen / "x.txt").string())), "error: forbidden path: " + (chosen / "x.txt").string());
  EXPECT_EQ(text_of(write_to(chosen / "saved.txt", "leaked")),
            "error: forbidden path: " + (chosen / "saved.txt").string());
  // The refused write created nothing through the link.
  EXPECT_FALSE(std::filesystem::exists(other / "saved.txt"));

  // Nor does a new folder of the same name, made where the chosen one was.
  std::filesystem::remove(chosen);
  // A real folder again, but a new one, so the earlier picks still do not admit it.
  std::filesystem::create_directories(chosen);
  write_text(chosen / "x.txt", "replaced");
  EXPECT_EQ(text_of(read((chosen / "x.txt").string())), "error: forbidden path: " + (chosen / "x.txt").string());
  EXPECT_EQ(text_of(write_to(chosen / "saved.txt", "leaked")),
            "error: forbidden path: " + (chosen / "saved.txt").string());
  EXPECT_FALSE(std::filesystem::exists(chosen / "saved.txt"));

  // Until the file is picked again, in the folder that is there now.
  scope->add_pick(chosen / "x.txt", FileAccessScope::Origin::open_dialog);
  // A fresh pick resolves against the folder that is there now.
  EXPECT_EQ(text_of(read((chosen / "x.txt").string())), "replaced");
}

// Runs a call that must not wait for the other end of a pipe. Should it wait,
// the test fails and opens the pipe from here so the call can end.
CommandResponse without_waiting_on(const std::filesystem::path& pipe, const std::function<CommandResponse()>& call) {
  // The call runs on its own thread so a blocked open cannot hang the test runner.
  auto answer = std::async(std::launch::async, call);
  // If it has not finished within 30 seconds it is taken to be stuck on the pipe.
  if (answer.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
    ADD_FAILURE() << "the call waited for the other end of " << pipe;
    // Ignored so that a write into the pipe after this side closes fails with an error instead of
    // ending the test process. The loop below then keeps opening and closing the pipe, read-write
    // and without blocking, so a blocked open or read on the other side can finish.
    signal(SIGPIPE, SIG_IGN);
    while (answer.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout) ::close(::open(pipe.c_str(), O_RDWR | O_NONBLOCK));
  }
  // Reached only once the call has finished, waited out or not.
  return answer.get();
}

// A pipe, a device and a folder are each picked, so the scope admits them and only the file kind
// check stands between the call and the file.
TEST_F(FsPluginTest, APickedSpecialFileIsRefusedWithoutWaitingOnIt) {
  const auto pipe = home.outside() / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The pipe is picked as a save target so a write to it is admitted.
  scope->add_pick(pipe, FileAccessScope::Origin::save_dialog);
  // Reading /dev/zero would never end, so it must be refused, not read.
  scope->add_pick("/dev/zero", FileAccessScope::Origin::open_dialog);
  scope->add_pick(home.outside(), FileAccessScope::Origin::open_dialog);

  // The expected message for a special file: the open stage, with the fixed text "not a regular
  // file".
  const auto not_regular = [](const std::filesystem::path& path) {
    return "error: failed to open file at path: " + path.string() + " with error: not a regular file";
  };
  // A pipe opened for reading would wait for a writer; without_waiting_on turns such a wait into a
  // test failure.
  EXPECT_EQ(text_of(without_waiting_on(pipe, [&] { return read(pipe.string()); })), not_regular(pipe));
  // An append is used because a replacing write does not open the pipe at all; it would put a new
  // file in its place.
  EXPECT_EQ(text_of(without_waiting_on(pipe, [&] { return write_to(pipe, "x", R"({"append":true})"); })),
            not_regular(pipe));
  EXPECT_EQ(text_of(read("/dev/zero")), not_regular("/dev/zero"));
  // A folder is reported with the system's text for EISDIR.
  EXPECT_EQ(text_of(read(home.outside().string())), "error: failed to open file at path: " + home.outside().string() +
                                                        " with error: Is a directory (os error 21)");
}

// Argument errors name the argument and the command; a missing file is reported as an open failure
// with the system's text.
TEST_F(FsPluginTest, ReadFileAnswersArgumentAndFileFailures) {
  CommandRequest no_path;
  // An object without "path" gives the missing-key message.
  no_path.args = Json::object();
  EXPECT_EQ(fs.run("read_file", no_path).error,
            "invalid args `path` for command `read_file`: command read_file missing required key path");
  // A number, null or an array where the path string belongs are each rejected as invalid `path`.
  for (const Json& path : {Json(5), Json(nullptr), Json::array({"seating.db"})}) {
    CommandRequest odd;
    odd.args = {{"path", path}};
    EXPECT_TRUE(fs.run("read_file", odd).error.starts_with("invalid args `path` for command `read_file`: ")) << path.dump();
  }
  // A baseDir value outside the known ones, and options that are not an object, are each rejected
  // as invalid `options`.
  EXPECT_TRUE(read("seating.db", {{"baseDir", 99}}).error.starts_with("invalid args `options` for command `read_file`: "));
  EXPECT_TRUE(read("seating.db", "x").error.starts_with("invalid args `options` for command `read_file`: "));

  // With the granted file gone, the read gets past the scope check and fails at open with ENOENT.
  std::filesystem::remove(home.app() / "seating.db");
  EXPECT_EQ(read("seating.db", {{"baseDir", 14}}).error,
            "failed to open file at path: " + (home.app() / "seating.db").string() +
                " with error: No such file or directory (os error 2)");
}

// write_file takes its path and options only from headers: the path is %-decoded and must be
// UTF-8, and options that do not parse as an options object are treated as absent.
TEST_F(FsPluginTest, WriteFileReadsItsHeaders) {
  const std::string db = (home.app() / "seating.db").string();
  // No "path" header at all.
  EXPECT_EQ(text_of(write(std::nullopt, "x")), "error: missing file path");
  // Decodes to bytes 0xFF 0xFE, which are not valid UTF-8.
  EXPECT_EQ(text_of(write("%FF%FE", "x")), "error: path is not a valid UTF-8");
  // A successful write answers JSON null, which text_of shows as "null".
  EXPECT_EQ(text_of(write("seating.db", "from header", R"({"baseDir":14})")), "null");
  EXPECT_EQ(read_text(db), "from header");
  // "undefined", bad JSON and a wrong shape all count as no options: the bare name is then not granted.
  for (const char* options : {"undefined", "{baseDir: 14", R"({"baseDir":"14"})", R"([14])"})
    EXPECT_EQ(text_of(write("seating.db", "no", options)), "error: forbidden path: seating.db") << options;
  // With options treated as absent, an absolute path still reaches the granted file.
  EXPECT_EQ(text_of(write_to(db, "absolute", "undefined")), "null");
  EXPECT_EQ(read_text(db), "absolute");
  // A %-encoded separator decodes to a separator, and the decoded path is what is checked.
  EXPECT_TRUE(write("..%2F..%2Foutside%2Fsecret.txt", "x", R"({"baseDir":14})").error.starts_with("forbidden path: "));
  // "%00" decodes to a NUL, and the name holding it is refused, not cut short at the NUL.
  EXPECT_TRUE(write("seating.db%00.txt", "x", R"({"baseDir":14})").error.starts_with("forbidden path: "));
  // Neither refused write changed the outside file or the database.
  EXPECT_EQ(read_text(home.outside() / "secret.txt"), "secret");
  EXPECT_EQ(read_text(home.app() / "seating.db"), "absolute");
}

// Besides a raw body, write_file accepts the bytes as a JSON array of numbers in 0..255. Any other
// body shape is rejected before anything is written.
TEST_F(FsPluginTest, WriteFileTakesRawBytesOrAListOfNumbers) {
  CommandRequest request;
  request.headers["path"] = "seating.db";
  request.headers["options"] = R"({"baseDir":14})";
  // 104 and 105 are the ASCII codes of "h" and "i".
  request.args = Json::array({104, 105});
  EXPECT_EQ(text_of(fs.run("write_file", request)), "null");
  EXPECT_EQ(read_text(home.app() / "seating.db"), "hi");

  // An object, a number above 255, a string element and a negative number are each an unexpected
  // body.
  for (const Json& body : {Json::object({{"a", 1}}), Json::array({1, 256}), Json::array({"a"}), Json::array({-1})}) {
    request.args = body;
    EXPECT_EQ(text_of(fs.run("write_file", request)), "error: unexpected invoke body") << body.dump();
  }
  // The rejected bodies left the file as the first write made it.
  EXPECT_EQ(read_text(home.app() / "seating.db"), "hi");
}

// Replacing a longer file with a shorter one must not leave old bytes at the end, must keep the
// old mode, and must clean up its temporary file.
TEST_F(FsPluginTest, AReplacingWriteLeavesNoOldBytesAndKeepsThePermissions) {
  const auto db = home.app() / "seating.db";
  // 10000 bytes, so any leftover "o" after writing 5 bytes would show.
  write_text(db, std::string(10000, 'o'));
  // Owner read and write only (0600), a mode a fresh file would not get by default.
  std::filesystem::permissions(db, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(text_of(write_to(db, "short")), "null");
  EXPECT_EQ(read_text(db), "short");
  EXPECT_EQ(std::filesystem::status(db).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Only seating.db and other.db remain, so no temporary file was left beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.app()), {}), 2) << "a temporary file was left";
}

// append adds to the end. createNew fails on an existing file and leaves it untouched.
// create:false fails on a missing one without making it. A write into a removed folder fails at
// open.
TEST_F(FsPluginTest, OpenOptionsKeepTheirMeaning) {
  const auto db = home.app() / "seating.db";
  // Appends to the 14 bytes SetUp wrote.
  EXPECT_EQ(text_of(write_to(db, " more", R"({"append":true})")), "null");
  EXPECT_EQ(read_text(db), "database bytes more");
  EXPECT_EQ(write_to(db, "new", R"({"createNew":true})").error,
            "failed to open file at path: " + db.string() + " with error: File exists (os error 17)");
  EXPECT_EQ(read_text(db), "database bytes more");

  std::filesystem::remove(db);
  EXPECT_EQ(write_to(db, "x", R"({"create":false})").error,
            "failed to open file at path: " + db.string() + " with error: No such file or directory (os error 2)");
  EXPECT_FALSE(std::filesystem::exists(db));
  // createNew succeeds once the name is free.
  EXPECT_EQ(text_of(write_to(db, "fresh", R"({"createNew":true})")), "null");
  EXPECT_EQ(read_text(db), "fresh");

  // With the whole application folder gone, the admitted folder cannot be opened, so the write
  // fails at open.
  std::filesystem::remove_all(home.app());
  EXPECT_TRUE(write_to(db, "x").error.starts_with("failed to open file at path: " + db.string() + " with error: "));
}

// The file-size limit makes the system refuse the write part way, as a full disk would.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored so a write past the limit fails with EFBIG instead of ending the process.
  explicit FileSizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    // The old limit is kept so the destructor can restore it for the tests that follow.
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    // Only the soft limit changes; the hard limit stays as it was.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

// Under a 4096-byte file-size limit, both an 8192-byte replace and an 8192-byte append fail part
// way. The 14-byte database must come out of both unchanged.
TEST_F(FsPluginTest, AFailedWriteLeavesTheOldFileWhole) {
  const auto db = home.app() / "seating.db";
  const std::string big(8192, 'n');
  CommandResponse replaced, appended;
  {
    // The limit's scope ends before the checks, so reading the file back is not limited.
    FileSizeLimit limit(4096);
    replaced = write_to(db, big);
    appended = write_to(db, big, R"({"append":true})");
  }
  // The replacing write fails while filling its temporary file, so the database itself was never
  // touched.
  EXPECT_EQ(replaced.error,
            "failed to write bytes to file at path: " + db.string() + " with error: File too large (os error 27)");
  // The append fails after growing the database; it must then be cut back to its old length.
  EXPECT_TRUE(appended.error.starts_with("failed to write bytes to file at path: ")) << appended.error;
  EXPECT_EQ(read_text(db), "database bytes");
  // The abandoned temporary file was removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.app()), {}), 2) << "a temporary file was left";
}

// A real database with a statement part way through its rows.
class OpenDatabase {
 public:
  // Opens, or creates, the database at path; the statement is set up later by start.
  explicit OpenDatabase(const std::filesystem::path& path) {
    sqlite3_open(path.c_str(), &db_);
  }
  // Finalizing a null statement is harmless, so this also holds when start was never called.
  ~OpenDatabase() {
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
  }
  // Runs one or more statements, failing the test on any error.
  void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_); }
  // Prepares the statement and takes its first step, leaving it open part way through its rows.
  int start(const char* sql) {
    sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr);
    return sqlite3_step(statement_);
  }
  // Steps the statement to its end; the rows seen, or -1 on a failure.
  int finish() {
    // rows starts at 1 because start already stepped onto the first row.
    int rows = 1, rc;
    while ((rc = sqlite3_step(statement_)) == SQLITE_ROW) ++rows;
    return rc == SQLITE_DONE ? rows : -1;
  }
  // The first column of the first row as text, or "" when there is no row.
  std::string text(const char* sql) {
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db_, sql, -1, &query, nullptr);
    std::string value = sqlite3_step(query) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(query, 0)) : "";
    sqlite3_finalize(query);
    return value;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
};

// A replacing write over a database file that has a reader part way through must neither break
// that reader nor leave a torn file. The new file must also be exactly the written bytes.
TEST_F(FsPluginTest, AWriteOverTheDatabaseWhileAStatementRunsReplacesItWhole) {
  const auto db = home.app() / "seating.db";
  // The backup is built outside the application folder and its bytes are then written in over the
  // database.
  const auto backup = home.outside() / "backup.db";
  // Removing the database lets sqlite create a fresh one at that path.
  std::filesystem::remove(db);
  {
    OpenDatabase restored(backup);
    restored.exec("CREATE TABLE classes(name TEXT); INSERT INTO classes VALUES ('restored');");
  }
  OpenDatabase running(db);
  // A recursive count fills classes with 500 rows, "old 1" to "old 500".
  running.exec("CREATE TABLE classes(name TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
               "INSERT INTO classes SELECT 'old ' || i FROM n;");
  // The statement now stands on row 1 of 500 with the old file open.
  ASSERT_EQ(running.start("SELECT name FROM classes"), SQLITE_ROW);

  // The write goes in by name with baseDir, like the page's own restore.
  EXPECT_EQ(text_of(write("seating.db", read_text(backup), R"({"baseDir":14})")), "null");

  // Because the new file is renamed in over the old name, the open statement keeps reading the old
  // file and sees all 500 rows.
  EXPECT_EQ(running.finish(), 500) << "the running statement broke";
  OpenDatabase reopened(db);
  // Opening the path again reaches the new file, which is consistent and holds only the backup's
  // row.
  EXPECT_EQ(reopened.text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(reopened.text("SELECT group_concat(name) FROM classes"), "restored");
}

}  // namespace
}  // namespace quillane
