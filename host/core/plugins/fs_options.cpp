/*
 * Turns the JSON "options" value of the fs commands into FsOptions. Each known member's type and
 * range is checked, and a failure names the kind found and the kind expected. parse_fs_options
 * does the checking. fs_options_from_header reuses it for write_file's header text, where any
 * parse failure falls back to default options instead of failing the command.
 */
#include "core/plugins/fs_options.hpp"

#include "core/bridge/arguments.hpp"
#include "core/bridge/json_text.hpp"

namespace quillane {
namespace {

Failure wrong_kind(const Json& found, std::string_view expected) {
  return {"invalid type: " + describe_json_kind(found) + ", expected " + std::string(expected)};
}

// A missing key and an explicit null are treated alike, so {"append": null} leaves append at its
// default instead of failing the boolean check.
const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

}  // namespace

Outcome<FsOptions> parse_fs_options(const Json& value) {
  FsOptions options;
  // A null value gives every default (create true, append and create_new false), the same as
  // leaving options out.
  if (value.is_null()) return options;
  if (!value.is_object()) return wrong_kind(value, "struct FsOptions");

  if (const Json* base = member(value, "baseDir")) {
    if (!base->is_number_integer()) return wrong_kind(*base, "a base directory number");
    const auto number = base->get<long long>();
    // Integers outside 1..23 fail with a range text, so e.g. 0 or 24 never reaches base_dir and
    // later lookups only see numbers in range.
    if (number < 1 || number > 23)
      return Failure{"invalid value: " + describe_json_kind(*base) + ", expected a base directory number from 1 to 23"};
    options.base_dir = static_cast<int>(number);
  }
  struct Flag {
    const char* key;
    bool* target;
  };
  // Each flag is looked up by its JSON key and written through its pointer into options, so the
  // three booleans share one type check.
  for (const Flag& flag : {Flag{"append", &options.append}, Flag{"create", &options.create},
                           Flag{"createNew", &options.create_new}}) {
    if (const Json* found = member(value, flag.key)) {
      if (!found->is_boolean()) return wrong_kind(*found, "a boolean");
      *flag.target = found->get<bool>();
    }
  }
  if (const Json* mode = member(value, "mode")) {
    // The u32 range is checked before get<unsigned>, so e.g. -1 or 4294967296 fails instead of
    // wrapping.
    if (!mode->is_number_integer() || mode->get<long long>() < 0 || mode->get<long long>() > 0xFFFFFFFFll)
      return wrong_kind(*mode, "u32");
    options.mode = mode->get<unsigned>();
  }
  return options;
}

FsOptions fs_options_from_header(const std::optional<std::string>& header) {
  if (!header) return {};
  const Json value = parse_json_text(*header);
  // Text that is not JSON, such as "undefined", parses to a discarded value and counts as no
  // options.
  if (value.is_discarded()) return {};
  auto parsed = parse_fs_options(value);
  return parsed ? std::move(parsed).value() : FsOptions{};
}

}  // namespace quillane
