/*
 * Turns a connection string such as "sqlite:charts.db?mode=ro" into the file path and options a
 * Connection opens. resolve_connection_target checks the scheme, makes the configuration folder,
 * decodes the name and joins it to that folder, then passes the text after "?" to apply_options.
 * Folder and path failures also go to standard error.
 */
#include "core/sql/connection_target.hpp"

#include <iostream>
#include <system_error>

#include "core/bridge/percent_decode.hpp"
#include "core/bridge/utf8.hpp"
#include "core/sql/sql_texts.hpp"

namespace quillane {
namespace {

// Options are applied left to right, so a later one wins: "mode=ro&mode=rw" ends writable. Only
// the key "mode" is accepted, and a key with no "=" gets an empty value, which fails.
Outcome<> apply_options(std::string_view options, ConnectionOptions& target) {
  while (!options.empty()) {
    const auto amp = options.find('&');
    const std::string_view option = options.substr(0, amp);
    options = amp == std::string_view::npos ? std::string_view{} : options.substr(amp + 1);
    // Empty pieces, as from "&&" or a trailing "&", are skipped.
    if (option.empty()) continue;
    const auto eq = option.find('=');
    const std::string key = percent_decode(option.substr(0, eq));
    const std::string value = eq == std::string_view::npos ? std::string{} : percent_decode(option.substr(eq + 1));
    if (key != "mode") return Failure{"unknown connection option `" + to_valid_utf8(key) + "`"};
    if (value == "ro") {
      target.read_only = true;
    } else if (value == "rw" || value == "rwc") {
      target.read_only = false;
    } else {
      return Failure{"unknown value `" + to_valid_utf8(value) + "` for connection option `mode`"};
    }
  }
  return {};
}

Failure abnormal(std::string text) {
  std::cerr << text << std::endl;
  return Failure{std::move(text)};
}

}  // namespace

Outcome<ConnectionOptions> resolve_connection_target(std::string_view db, const std::filesystem::path& config_folder) {
  const auto colon = db.find(':');
  // The scheme must be exactly "sqlite" in lower case.
  if (colon == std::string_view::npos || db.substr(0, colon) != "sqlite")
    return Failure{sql_texts::invalid_connection_url(db)};
  if (config_folder.empty()) return abnormal(sql_texts::no_config_folder);
  std::error_code error;
  std::filesystem::create_directories(config_folder, error);
  if (error || !std::filesystem::is_directory(config_folder, error)) return abnormal(sql_texts::cannot_create_config_folder);

  // Only the part the caller wrote is decoded and split at "?": the folder's
  // own name may hold "%" or "?" and still names that folder.
  const std::string_view rest = db.substr(colon + 1);
  const auto question = rest.find('?');
  ConnectionOptions target;
  // An absolute name replaces the folder when joined, so "sqlite:/data/a.db" names "/data/a.db".
  target.file = config_folder / percent_decode(rest.substr(0, question));
  if (!is_valid_utf8(target.file.native())) return abnormal(sql_texts::path_not_unicode);
  if (question != std::string_view::npos) {
    if (auto applied = apply_options(rest.substr(question + 1), target); !applied)
      return Failure{std::move(applied).failure()};
  }
  return target;
}

}  // namespace quillane
