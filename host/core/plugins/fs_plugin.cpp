#include "fs_plugin.hpp"

#include <variant>

#include "canonical_path.hpp"
#include "core/bridge/arguments.hpp"
#include "file_url.hpp"
#include "fs_options.hpp"
#include "core/bridge/utf8.hpp"
#include "core/bridge/percent_decode.hpp"
#include "whole_file.hpp"

namespace quillane {
namespace {

// The file a command names: as the failure texts show it, and as it is opened.
struct ResolvedFile {
  std::filesystem::path shown;
  std::filesystem::path canonical;
};

std::string with_path(std::string_view before, const std::filesystem::path& path, std::string_view error) {
  std::string text(before);
  text.append(path.string()).append(" with error: ").append(error);
  return text;
}

std::string failure_text(const FileFailure& failure, const std::filesystem::path& path) {
  switch (failure.stage) {
    case FileFailure::Stage::open: return with_path("failed to open file at path: ", path, failure.error);
    case FileFailure::Stage::read: return with_path("failed to read file as text at path: ", path, failure.error);
    case FileFailure::Stage::write: return with_path("failed to write bytes to file at path: ", path, failure.error);
  }
  return failure.error;
}

// The body as bytes: raw, or a JSON list of numbers each a byte.
std::optional<std::vector<std::uint8_t>> body_bytes(const CommandRequest& request) {
  if (request.raw) return request.raw_body;
  if (!request.args.is_array()) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(request.args.size());
  for (const Json& item : request.args) {
    if (!item.is_number_integer()) return std::nullopt;
    const auto value = item.get<long long>();
    if (value < 0 || value > 255) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(value));
  }
  return bytes;
}

std::optional<std::string> header(const CommandRequest& request, const std::string& name) {
  const auto it = request.headers.find(name);
  if (it == request.headers.end()) return std::nullopt;
  return it->second;
}

}  // namespace

FsPlugin::FsPlugin(std::shared_ptr<const FileAccessScope> scope, BaseDirectories directories)
    : scope_(std::move(scope)), directories_(std::move(directories)) {}

bool FsPlugin::has_command(std::string_view command) const {
  return command == "read_file" || command == "write_file";
}

CommandResponse FsPlugin::run(std::string_view command, const CommandRequest& request) {
  if (command == "read_file") return read_file(request);
  if (command == "write_file") return write_file(request);
  return CommandResponse::fail("Command " + std::string(command) + " not found");
}

namespace {

// Steps 2 and 3 of both commands: the path joined to its base directory,
// then checked in its canonical form against the scope.
std::variant<ResolvedFile, std::string> resolve(std::string_view text, const FsOptions& options,
                                                const BaseDirectories& directories, const FileAccessScope& scope) {
  std::filesystem::path path;
  if (is_file_url(text)) {
    auto from_url = file_url_to_path(text);
    if (!from_url) return "invalid file URL: " + std::string(text);
    path = std::move(*from_url);
  } else {
    path = std::filesystem::path(std::string(text));
  }
  if (options.base_dir) {
    const auto folder = directories.folder(*options.base_dir);
    if (!folder) return "no folder for base directory " + std::to_string(*options.base_dir) + " on this system";
    path = *folder / path;  // an absolute path replaces the folder
  }
  const auto canonical = canonical_path(path);
  if (!canonical || !scope.allows(*canonical)) return "forbidden path: " + path.string();
  return ResolvedFile{std::move(path), *canonical};
}

}  // namespace

CommandResponse FsPlugin::read_file(const CommandRequest& request) const {
  Arguments arguments("read_file", request.args);
  const auto path = arguments.required_string("path");
  if (arguments.failed()) return CommandResponse::fail(arguments.error());
  FsOptions options;
  if (request.args.contains("options")) {
    auto parsed = parse_fs_options(request.args["options"]);
    if (auto* reason = std::get_if<std::string>(&parsed))
      return CommandResponse::fail(invalid_args_text("options", "read_file", *reason));
    options = std::get<FsOptions>(parsed);
  }

  auto resolved = resolve(*path, options, directories_, *scope_);
  if (auto* refusal = std::get_if<std::string>(&resolved)) return CommandResponse::fail(*refusal);
  const auto& file = std::get<ResolvedFile>(resolved);

  auto content = read_whole_file(file.canonical);
  if (auto* failure = std::get_if<FileFailure>(&content)) return CommandResponse::fail(failure_text(*failure, file.shown));
  return CommandResponse::raw_bytes(std::move(std::get<std::vector<std::uint8_t>>(content)));
}

CommandResponse FsPlugin::write_file(const CommandRequest& request) const {
  const auto path_header = header(request, "path");
  if (!path_header) return CommandResponse::fail("missing file path");
  const std::string path = percent_decode(*path_header);
  if (!is_valid_utf8(path)) return CommandResponse::fail("path is not a valid UTF-8");
  const FsOptions options = fs_options_from_header(header(request, "options"));

  auto resolved = resolve(path, options, directories_, *scope_);
  if (auto* refusal = std::get_if<std::string>(&resolved)) return CommandResponse::fail(*refusal);
  const auto& file = std::get<ResolvedFile>(resolved);

  // The body is checked before the file is touched, so a bad body changes nothing.
  const auto bytes = body_bytes(request);
  if (!bytes) return CommandResponse::fail("unexpected invoke body");
  if (auto failure = write_whole_file(file.canonical, options, *bytes))
    return CommandResponse::fail(failure_text(*failure, file.shown));
  return CommandResponse::ok(nullptr);
}

}  // namespace quillane
