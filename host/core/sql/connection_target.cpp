#include "connection_target.hpp"

#include <system_error>

#include "sql_texts.hpp"
#include "utf8.hpp"

namespace quillane {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Answers the failure text, or an empty string.
std::string apply_options(std::string_view options, ConnectionOptions& target) {
  while (!options.empty()) {
    const auto amp = options.find('&');
    const std::string_view option = options.substr(0, amp);
    options = amp == std::string_view::npos ? std::string_view{} : options.substr(amp + 1);
    if (option.empty()) continue;
    const auto eq = option.find('=');
    const std::string key = percent_decode(option.substr(0, eq));
    const std::string value = eq == std::string_view::npos ? std::string{} : percent_decode(option.substr(eq + 1));
    if (key != "mode") return "unknown connection option `" + to_valid_utf8(key) + "`";
    if (value == "ro") {
      target.read_only = true;
    } else if (value == "rw" || value == "rwc") {
      target.read_only = false;
    } else {
      return "unknown value `" + to_valid_utf8(value) + "` for connection option `mode`";
    }
  }
  return {};
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::variant<ConnectionOptions, TargetFailure> resolve_connection_target(std::string_view db,
                                                                         const std::filesystem::path& config_folder) {
  const auto colon = db.find(':');
  if (colon == std::string_view::npos || db.substr(0, colon) != "sqlite")
    return TargetFailure{sql_texts::invalid_connection_url(db)};
  if (config_folder.empty()) return TargetFailure{sql_texts::no_config_folder, true};
  std::error_code error;
  std::filesystem::create_directories(config_folder, error);
  if (error || !std::filesystem::is_directory(config_folder, error))
    return TargetFailure{sql_texts::cannot_create_config_folder, true};

  // Only the part the caller wrote is decoded and split at "?": the folder's
  // own name may hold "%" or "?" and still names that folder.
  const std::string_view rest = db.substr(colon + 1);
  const auto question = rest.find('?');
  ConnectionOptions target;
  target.file = config_folder / percent_decode(rest.substr(0, question));
  if (!is_valid_utf8(target.file.native())) return TargetFailure{sql_texts::path_not_unicode, true};
  if (question != std::string_view::npos) {
    if (std::string failure = apply_options(rest.substr(question + 1), target); !failure.empty())
      return TargetFailure{std::move(failure)};
  }
  return target;
}

}  // namespace quillane
