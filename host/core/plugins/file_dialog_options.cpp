/*
 * Reads the dialog options JSON into a FileChooserRequest member by member. The first shape error
 * comes back as a Failure whose text names the member, the JSON kind found and the kind expected.
 * Null or absent members keep the request's defaults. multiple is read only for open, and
 * apply_default_path splits defaultPath into a start folder and a proposed name.
 */
#include "core/plugins/file_dialog_options.hpp"

#include <system_error>

#include "core/bridge/arguments.hpp"

namespace quillane {
namespace {

// For a title given as 5 this yields "title: invalid type: ", then describe_json_kind's word for a
// number, then ", expected a string".
Failure wrong_kind(std::string_view member, const Json& found, std::string_view expected) {
  return {std::string(member) + ": invalid type: " + describe_json_kind(found) + ", expected " + std::string(expected)};
}

// Null counts as absent, so {"title": null} behaves as no title at all.
const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// A filter needs a string name and an array of extensions; any member beyond those two is not
// examined.
Outcome<FileFilter> parse_filter(const Json& value) {
  if (!value.is_object()) return wrong_kind("filters", value, "struct Filter");
  FileFilter filter;
  const Json* name = member(value, "name");
  if (!name || !name->is_string()) return Failure{"filters: missing field `name`"};
  filter.name = name->get<std::string>();
  const Json* extensions = member(value, "extensions");
  if (!extensions || !extensions->is_array()) return Failure{"filters: missing field `extensions`"};
  // An empty extensions array is accepted and gives a filter with no extensions; the first
  // non-string entry fails the whole filter.
  for (const Json& extension : *extensions) {
    if (!extension.is_string()) return wrong_kind("extensions", extension, "a string");
    filter.extensions.push_back(extension.get<std::string>());
  }
  return filter;
}

}  // namespace

void apply_default_path(const std::string& default_path, FileChooserRequest& request) {
  if (default_path.empty()) return;
  const std::filesystem::path path(default_path);
  std::error_code error;
  // The error_code form keeps a failing check from throwing; a missing or unreadable path counts
  // as not a folder.
  if (std::filesystem::is_directory(path, error)) {
    request.start_folder = path;
    return;
  }
  // "/home/u/out.csv", not an existing folder, starts in /home/u and proposes out.csv.
  if (path.has_filename() && !path.parent_path().empty()) {
    request.start_folder = path.parent_path();
    request.proposed_name = path.filename().string();
    return;
  }
  // A bare "out.csv" only proposes the name. A path ending in a separator, such as a missing
  // "dir/", has no filename and changes nothing.
  if (path.has_filename()) request.proposed_name = path.filename().string();
}

Outcome<FileChooserRequest> parse_file_dialog_options(const Json& options, FileChooserRequest::Kind kind) {
  FileChooserRequest request;
  request.kind = kind;
  // Null options give the request with only its kind set.
  if (options.is_null()) return request;
  if (!options.is_object()) return wrong_kind("options", options, "struct DialogOptions");

  if (const Json* title = member(options, "title")) {
    if (!title->is_string()) return wrong_kind("title", *title, "a string");
    request.title = title->get<std::string>();
  }
  if (const Json* filters = member(options, "filters")) {
    if (!filters->is_array()) return wrong_kind("filters", *filters, "a sequence");
    for (const Json& item : *filters) {
      auto filter = parse_filter(item);
      // The first malformed filter fails the whole options value; filters already read are dropped
      // with the request.
      if (!filter) return Failure{std::move(filter).failure()};
      request.filters.push_back(std::move(filter).value());
    }
  }
  // For save, multiple is never read, so even a malformed value there is accepted.
  if (kind == FileChooserRequest::Kind::open) {
    if (const Json* multiple = member(options, "multiple")) {
      if (!multiple->is_boolean()) return wrong_kind("multiple", *multiple, "a boolean");
      request.multiple = multiple->get<bool>();
    }
  }
  if (const Json* default_path = member(options, "defaultPath")) {
    if (!default_path->is_string()) return wrong_kind("defaultPath", *default_path, "a string");
    apply_default_path(default_path->get<std::string>(), request);
  }
  return request;
}

}  // namespace quillane
