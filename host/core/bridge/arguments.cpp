/*
 * Implements argument reading over a JSON argument object that the reader only references, so that
 * object must outlive it. Every accessor starts from member or required. Kind checks record a
 * failure through wrong_kind and fail, and failed and error report it afterwards.
 */
#include "core/bridge/arguments.hpp"

#include "core/bridge/plugin.hpp"

namespace quillane {

Arguments::Arguments(std::string_view command, const Json& args) : command_(command), args_(args) {}

const Json* Arguments::member(std::string_view key) const {
  // Non-object args have no members, so every required key then fails as missing.
  if (!args_.is_object()) return nullptr;
  const auto it = args_.find(key);
  return it == args_.end() ? nullptr : &*it;
}

void Arguments::fail(std::string_view key, std::string_view reason) {
  // The failure is written only while outcome_ still tests true, so a later bad key cannot replace
  // the earlier text.
  if (outcome_) outcome_ = Failure{invalid_args_text(key, command_, reason)};
}

void Arguments::wrong_kind(std::string_view key, const Json& found, std::string_view expected) {
  fail(key, "invalid type: " + describe_json_kind(found) + ", expected " + std::string(expected));
}

const Json* Arguments::required(std::string_view key) {
  const Json* value = member(key);
  if (!value) fail(key, missing_key_reason(command_, key));
  return value;
}

std::optional<std::string> Arguments::required_string(std::string_view key) {
  const Json* value = required(key);
  if (!value) return std::nullopt;
  if (!value->is_string()) {
    wrong_kind(key, *value, "a string");
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::optional<std::string> Arguments::optional_string(std::string_view key) {
  const Json* value = member(key);
  // JSON null counts as absent, not as a wrong kind.
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string()) {
    wrong_kind(key, *value, "a string");
    return std::nullopt;
  }
  return value->get<std::string>();
}

const Json* Arguments::required_array(std::string_view key) {
  const Json* value = required(key);
  // Both a missing and a wrong-kind member answer nullptr, each with its own failure recorded.
  if (value && !value->is_array()) {
    wrong_kind(key, *value, "a sequence");
    return nullptr;
  }
  return value;
}

const Json* Arguments::required_object(std::string_view key) {
  const Json* value = required(key);
  if (value && !value->is_object()) {
    wrong_kind(key, *value, "a map");
    return nullptr;
  }
  return value;
}

std::string describe_json_kind(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      // Replacing invalid UTF-8 instead of throwing, which dump does by default, so any string can
      // be described. A value "a" reads as string "a".
      return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array:
      return "a sequence";
    case Json::value_t::object:
      return "a map";
    default:
      return "a value";
  }
}

}  // namespace quillane
