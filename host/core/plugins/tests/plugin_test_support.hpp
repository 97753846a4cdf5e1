// A temporary home with the application folder, and request builders, shared
// by the plugin tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/bridge/command.hpp"
#include "core/plugins/base_directories.hpp"

namespace quillane::testing_support {

// Makes a unique folder under the system temporary folder, with the application folder and an
// outside folder in it. The whole tree is removed on destruction.
class TemporaryHome {
 public:
  TemporaryHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillane-plugins-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a writable
    // string.
    root_ = mkdtemp(pattern.data());
    // The application folder lies under config, so base directories built from folders() resolve
    // it there.
    std::filesystem::create_directories(app());
    std::filesystem::create_directories(outside());
  }
  // Errors are ignored so a test that changed permissions or left links cannot make teardown
  // throw.
  ~TemporaryHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  // Copying is removed because each copy's destructor would delete the same tree.
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path config() const { return root_ / "config"; }
  std::filesystem::path app() const { return config() / "com.quillane.app"; }
  std::filesystem::path outside() const { return root_ / "outside"; }

  // Folders that do not exist yet are named anyway; only config and the application folder are
  // created.
  UserFolders folders() const {
    UserFolders folders;
    folders.identifier = "com.quillane.app";
    folders.home = root_;
    folders.config = config();
    folders.data = root_ / "data";
    folders.cache = root_ / "cache";
    folders.temp = root_ / "tmp";
    folders.documents = root_ / "Documents";
    return folders;
  }

 private:
  std::filesystem::path root_;
};

// Writes the text as raw bytes, replacing what was there.
inline void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Flattens a response to one string: errors gain an "error: " prefix, byte answers become text,
// and JSON answers are dumped, so a plain success reads "null".
inline std::string text_of(const CommandResponse& response) {
  if (response.is_error()) return "error: " + response.error;
  if (response.kind == CommandResponse::Kind::bytes) return std::string(response.bytes.begin(), response.bytes.end());
  return response.json.dump();
}

inline Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace quillane::testing_support
