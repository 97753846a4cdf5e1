/*
 * Picks the Content-Type for a served file. The ".svg" suffix wins first. Then the leading bytes
 * are matched against known image and font signatures and an HTML opening. Only then is the type
 * taken from the file's extension, and anything unrecognised is answered as text/html.
 */
#include "core/assets/content_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

#include "core/bridge/ascii.hpp"

namespace quillane {
namespace {

bool starts_with(std::span<const std::uint8_t> content, std::string_view magic) {
  return content.size() >= magic.size() && std::equal(magic.begin(), magic.end(), content.begin(),
                                                      [](char m, std::uint8_t c) { return static_cast<std::uint8_t>(m) == c; });
}

bool looks_like_html(std::span<const std::uint8_t> content) {
  std::size_t i = 0;
  // A UTF-8 byte order mark is skipped before looking for the opening tag.
  if (starts_with(content, "\xEF\xBB\xBF")) i = 3;
  while (i < content.size() && std::isspace(content[i])) ++i;
  std::string head;
  // Sixteen lowered characters are enough to hold "<!doctype html".
  for (; i < content.size() && head.size() < 16; ++i) head += ascii_lower(static_cast<char>(content[i]));
  return head.starts_with("<!doctype html") || head.starts_with("<html");
}

std::string_view from_signature(std::span<const std::uint8_t> content) {
  // The fonts answer the type that the webview's font loader has always accepted.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> signatures{{
      {"wOFF", "application/font-woff"},
      {"wOF2", "application/font-woff"},
      {"\x89PNG\r\n\x1a\n", "image/png"},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
      {std::string_view("\0\0\1\0", 4), "image/x-icon"},
  }};
  for (const auto& [magic, type] : signatures)
    if (starts_with(content, magic)) return type;
  // WebP is a RIFF container whose form name sits at byte offset 8, so both places are checked.
  if (starts_with(content, "RIFF") && content.size() >= 12 &&
      starts_with(content.subspan(8), "WEBP"))
    return "image/webp";
  if (looks_like_html(content)) return "text/html";
  return {};
}

std::string_view from_extension(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> types{{
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"html", "text/html"},
      {"json", "application/json"},
      {"txt", "text/plain"},
  }};
  const auto slash = path.find_last_of('/');
  // The dot is looked for only in the last component. For example, "/v1.2/readme" has no extension
  // and gets text/html.
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot != std::string_view::npos) {
    // Lowered, so "app.JS" maps to text/javascript.
    const std::string extension = ascii_lower(name.substr(dot + 1));
    for (const auto& [known, type] : types)
      if (extension == known) return type;
  }
  // A missing or unlisted extension falls through to text/html.
  return "text/html";
}

}  // namespace

std::string_view content_type_for(std::string_view path, std::span<const std::uint8_t> content) {
  // Checked only by suffix, and before the content is looked at.
  if (path.ends_with(".svg")) return "image/svg+xml";
  if (const auto type = from_signature(content); !type.empty()) return type;
  return from_extension(path);
}

}  // namespace quillane
