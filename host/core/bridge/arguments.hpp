// Reads a command's named JSON arguments the way every service does, answering
// a missing argument or one of the wrong kind with the bridge's text:
// "invalid args `{arg}` for command `{command}`: {reason}".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/bridge/command.hpp"
#include "core/bridge/outcome.hpp"

namespace quillane {

class Arguments {
 public:
  // args is the request's JSON argument object; anything else reads as having no members.
  Arguments(std::string_view command, const Json& args);

  // Each accessor answers the value, or nullopt / nullptr after recording the
  // failure text; the first failure is the one kept.
  std::optional<std::string> required_string(std::string_view key);
  // An absent or null member is nullopt without a failure.
  std::optional<std::string> optional_string(std::string_view key);
  const Json* required_array(std::string_view key);
  const Json* required_object(std::string_view key);
  // Any JSON value, null included.
  const Json* required(std::string_view key);

  bool failed() const { return !outcome_.ok(); }
  const std::string& error() const { return outcome_.failure(); }

 private:
  const Json* member(std::string_view key) const;
  void fail(std::string_view key, std::string_view reason);
  void wrong_kind(std::string_view key, const Json& found, std::string_view expected);

  std::string command_;
  const Json& args_;
  Outcome<> outcome_;  // the first failure
};

// How a JSON value is named in a wrong-kind reason: "integer `5`", "null", "a map".
std::string describe_json_kind(const Json& value);

}  // namespace quillane
