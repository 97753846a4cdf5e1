/*
 * Implements the fs service's read_file and write_file. Both turn the named path (plain text or a
 * file: URL) into a ResolvedFile through resolve. resolve applies the base directory,
 * canonicalizes the result and asks the scope to admit it; only then is the file read or written
 * through the whole-file helpers. read_file takes path and options as JSON arguments and answers
 * raw bytes. write_file takes them from headers and its content from the body, answering null on
 * success.
 */
#include "core/plugins/fs_plugin.hpp"

#include "core/bridge/arguments.hpp"
#include "core/bridge/percent_decode.hpp"
#include "core/bridge/utf8.hpp"
#include "core/plugins/canonical_path.hpp"
#include "core/plugins/file_url.hpp"
#include "core/plugins/fs_options.hpp"
#include "core/plugins/whole_file.hpp"

namespace quillane {
namespace {

// The file a command names: as the failure texts show it, and as it is opened.
struct ResolvedFile {
  // The joined but not canonicalized path, used in failure texts so they show the path as the page
  // named it.
  std::filesystem::path shown;
  AdmittedFile admitted;
};

// The body as bytes: raw, or a JSON list of numbers each a byte.
std::optional<std::vector<std::uint8_t>> body_bytes(const CommandRequest& request) {
  // A raw request already carries bytes. Otherwise args must be an array of integers 0..255, e.g.
  // [104, 105] gives "hi"; a 256 or a non-integer anywhere rejects the whole body.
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

// An absent header gives nullopt, which callers keep apart from a header whose value is empty.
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

// The path both commands name: joined to its base directory, then checked in
// its canonical form against the scope.
Outcome<ResolvedFile> resolve(std::string_view text, const FsOptions& options, const BaseDirectories& directories,
                              const FileAccessScope& scope) {
  std::filesystem::path path;
  if (is_file_url(text)) {
    auto from_url = file_url_to_path(text);
    if (!from_url) return Failure{"invalid file URL: " + std::string(text)};
    path = std::move(*from_url);
  } else {
    path = std::filesystem::path(std::string(text));
  }
  if (options.base_dir) {
    const auto folder = directories.folder(*options.base_dir);
    if (!folder) return Failure{"no folder for base directory " + std::to_string(*options.base_dir) + " on this system"};
    path = *folder / path;  // an absolute path replaces the folder
  }
  // A path that cannot be canonicalized and one whose canonical form the scope refuses give the
  // same forbidden-path text, so the text does not tell which check failed.
  const auto canonical = canonical_path(path);
  auto admitted = canonical ? scope.admit(*canonical) : std::nullopt;
  if (!admitted) return Failure{"forbidden path: " + path.string()};
  return ResolvedFile{std::move(path), std::move(*admitted)};
}

}  // namespace

CommandResponse FsPlugin::read_file(const CommandRequest& request) const {
  Arguments arguments("read_file", request.args);
  const auto path = arguments.required_string("path");
  if (arguments.failed()) return CommandResponse::fail(arguments.error());
  FsOptions options;
  // options may be left out, but when present it must parse; write_file instead falls back to
  // defaults.
  if (request.args.contains("options")) {
    auto parsed = parse_fs_options(request.args["options"]);
    if (!parsed) return CommandResponse::fail(invalid_args_text("options", "read_file", parsed.failure()));
    options = std::move(parsed).value();
  }

  const auto file = resolve(*path, options, directories_, *scope_);
  if (!file) return CommandResponse::fail(file.failure());

  auto content = read_whole_file(file->admitted, file->shown);
  if (!content) return CommandResponse::fail(std::move(content).failure());
  return CommandResponse::raw_bytes(std::move(content).value());
}

CommandResponse FsPlugin::write_file(const CommandRequest& request) const {
  const auto path_header = header(request, "path");
  if (!path_header) return CommandResponse::fail("missing file path");
  // The header arrives percent-encoded, and decoding can produce any bytes, so UTF-8 is checked
  // before the text becomes a path.
  const std::string path = percent_decode(*path_header);
  if (!is_valid_utf8(path)) return CommandResponse::fail("path is not a valid UTF-8");
  const FsOptions options = fs_options_from_header(header(request, "options"));

  // Resolution comes before the body is looked at, so a forbidden path fails even when the body is
  // also bad.
  const auto file = resolve(path, options, directories_, *scope_);
  if (!file) return CommandResponse::fail(file.failure());

  // The body is checked before the file is touched, so a bad body changes nothing.
  const auto bytes = body_bytes(request);
  if (!bytes) return CommandResponse::fail("unexpected invoke body");
  // The options go along so append, create and create_new decide how the admitted file is opened.
  if (auto written = write_whole_file(file->admitted, file->shown, options, *bytes); !written)
    return CommandResponse::fail(std::move(written).failure());
  return CommandResponse::ok(nullptr);
}

}  // namespace quillane
