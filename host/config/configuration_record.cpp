/*
 * Builds the compiled-in configuration record. It holds the name and version, the identifier, the
 * page and IPC schemes and origins, the content security policy, the single main window and the
 * icon list. Package information is derived from the record. The version constant is parsed each
 * time the record is built, so a malformed value throws at start-up.
 */
#include "config/configuration_record.hpp"

#include <charconv>
#include <stdexcept>

namespace quillane {
namespace {

constexpr std::string_view product_name = "Quillane";
constexpr std::string_view version_text = "0.1.2";
constexpr std::string_view page_scheme = "quillane";
constexpr std::string_view ipc_scheme = "quillane-ipc";

// The IPC origin joins 'self' and ipc: in connect-src, so the page's requests to the command
// channel pass the policy.
std::string content_security_policy(const std::string& ipc_origin) {
  return "default-src 'self'; connect-src 'self' ipc: " + ipc_origin +
         "; img-src 'self' data:; style-src 'self' 'unsafe-inline'; font-src 'self'";
}

unsigned version_part(std::string_view part, std::string_view whole) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  // Rejects an empty part, a non-digit, trailing characters, a value too large for unsigned, and a
  // leading zero: "07" throws, while "0" and "10" pass.
  if (part.empty() || error != std::errc() || end != part.data() + part.size() || (part.size() > 1 && part[0] == '0'))
    throw std::invalid_argument("invalid version " + std::string(whole));
  return value;
}

}  // namespace

SemanticVersion SemanticVersion::parse(std::string_view text) {
  const auto first = text.find('.');
  const auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (second == std::string_view::npos) throw std::invalid_argument("invalid version " + std::string(text));
  return {version_part(text.substr(0, first), text), version_part(text.substr(first + 1, second - first - 1), text),
          version_part(text.substr(second + 1), text)};
}

std::string SemanticVersion::to_string() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

const WindowConfig& ConfigurationRecord::main_window() const {
  for (const auto& window : windows)
    if (window.label == "main") return window;
  throw std::logic_error("the configuration record has no window \"main\"");
}

std::string ConfigurationRecord::ipc_base_url() const { return ipc_origin + "/"; }

ConfigurationRecord configuration_record() {
  ConfigurationRecord record;
  record.product_name = product_name;
  record.version = SemanticVersion::parse(version_text);
  record.identifier = application_identifier;
  record.page_scheme = page_scheme;
  record.page_origin = std::string(page_scheme) + "://localhost";
  record.ipc_scheme = ipc_scheme;
  record.ipc_origin = std::string(ipc_scheme) + "://localhost";
  record.content_security_policy = content_security_policy(record.ipc_origin);

  // Only these seven values differ from the framework's defaults.
  WindowConfig main;
  main.label = "main";
  main.url = "index.html";
  main.title = record.product_name;
  main.width = 1120;
  main.height = 760;
  main.min_width = 900;
  main.min_height = 600;
  record.windows = {main};

  record.icon_files = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                       "icons/icon.ico"};
  return record;
}

PackageInfo package_info(const ConfigurationRecord& record) {
  // The description is the product name followed by a fixed suffix.
  return {record.product_name, record.version, record.product_name + "（本地版）"};
}

}  // namespace quillane
