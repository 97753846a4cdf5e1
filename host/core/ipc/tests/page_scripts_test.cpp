/*
 * Checks the page scripts two ways. The first test runs the bridge, dialog and link-click scripts
 * through a harness, using the program named by QUILLANE_NODE, and its printed lines must match
 * exactly. The second test inspects the generated text directly. The first test writes each script
 * into a per-process temporary folder, runs the harness through popen, removes the folder, and
 * only then checks the exit status and output.
 */
#include "core/ipc/page_scripts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace quillane {
namespace {

namespace fs = std::filesystem;

// Overwrites any earlier file of that name. The stream is a temporary, so it is flushed and closed
// before the path is returned and the harness reads it.
fs::path write(const fs::path& folder, const std::string& name, const std::string& text) {
  std::ofstream(folder / name) << text;
  return folder / name;
}

// The scripts only mean something when a JavaScript engine runs them.
TEST(PageScripts, BehaveAsThePageExpectsWhenRun) {
  const std::string node = QUILLANE_NODE;
  // The process id keeps concurrent runs of the test from sharing one folder.
  const auto folder = fs::temp_directory_path() / ("quillane-scripts-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const auto bridge = write(folder, "bridge.js", bridge_script("http://127.0.0.1:1/ipc/", "k3y"));
  const auto dialog = write(folder, "dialog.js", dialog_page_script());
  const auto links = write(folder, "links.js", link_click_script());

  // The harness takes the three files in this order; 2>&1 folds error output into the captured
  // text, so a failure's message shows in the assertion.
  const std::string command = node + " " + QUILLANE_SCRIPTS_HARNESS + " " + bridge.string() + " " + dialog.string() +
                              " " + links.string() + " 2>&1";
  std::string output;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::array<char, 4096> buffer;
  while (const auto n = fread(buffer.data(), 1, buffer.size(), pipe.get())) output.append(buffer.data(), n);
  // pclose is called on the released pointer so the unique_ptr does not close the stream a second
  // time; the status is zero only for a clean exit.
  const int status = pclose(pipe.release());
  // Removed before the expectations so a failing check still leaves no folder behind.
  fs::remove_all(folder);
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output, "ok bridge\nok messages\nok deflated messages\nok sliced lists\nok leading rows\nok dialogs\nok links\n");
}

// A "</script>" in the URL or the key must not appear verbatim in the generated bridge script.
TEST(PageScripts, EmbeddedTextsCannotCloseTheScriptElement) {
  const auto script = bridge_script("http://x/</script><script>alert(1)//", "</script>");
  EXPECT_EQ(script.find("</script>"), std::string::npos);
  const auto joined = join_page_scripts({"throw 1", "", "globalThis.ok = 1"});
  // Each joined script sits in its own try block, so the first one throwing does not keep the
  // later text out.
  EXPECT_EQ(joined.find("try {\nthrow 1\n}"), 0u);
  EXPECT_NE(joined.find("globalThis.ok = 1"), std::string::npos);
}

}  // namespace
}  // namespace quillane
