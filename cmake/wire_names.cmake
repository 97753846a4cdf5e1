# quillane_wire_names(<target> JSON <file> HEADER <path>)
#
# The names the page and the host share on the wire (headers, content types,
# paths, the script message handler) live in one JSON file that the page's
# bridge imports. This makes a C++ header of it at configure time, remade
# when the file changes: each group of the file becomes a namespace of
# quillane::wire, each member
#   inline constexpr char <member>[] = "<value>";
# with names in snake case (invokeKey -> invoke_key). Header names are
# written in lower case, as HttpRequest holds them. <target> is made as an
# interface library: the sources of every target that links it include the
# header as <path>.

function(quillane_wire_names target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "JSON;HEADER" "")
  if(NOT arg_JSON OR NOT arg_HEADER)
    message(FATAL_ERROR "quillane_wire_names(${target}) needs JSON and HEADER")
  endif()
  get_filename_component(json_file "${arg_JSON}" ABSOLUTE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${json_file}")
  file(READ "${json_file}" json)
  file(RELATIVE_PATH shown "${PROJECT_SOURCE_DIR}" "${json_file}")
  set(text "// Generated at configure time from ${shown}; do not edit.\n#pragma once\n\nnamespace quillane::wire {\n")
  string(JSON groups LENGTH "${json}")
  math(EXPR last_group "${groups} - 1")
  foreach(g RANGE ${last_group})
    string(JSON group MEMBER "${json}" ${g})
    string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" space "${group}")
    string(TOLOWER "${space}" space)
    string(APPEND text "\nnamespace ${space} {\n")
    string(JSON members LENGTH "${json}" "${group}")
    math(EXPR last_member "${members} - 1")
    foreach(m RANGE ${last_member})
      string(JSON member MEMBER "${json}" "${group}" ${m})
      string(JSON value GET "${json}" "${group}" "${member}")
      if(NOT value MATCHES "^[ -~]+$" OR value MATCHES "[\"\\\\]")
        message(FATAL_ERROR "${shown}: ${group}.${member} must be printable ASCII without quotes or backslashes")
      endif()
      if(group STREQUAL "headers")
        string(TOLOWER "${value}" value)
      endif()
      string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" name "${member}")
      string(TOLOWER "${name}" name)
      string(APPEND text "inline constexpr char ${name}[] = \"${value}\";\n")
    endforeach()
    string(APPEND text "}  // namespace ${space}\n")
  endforeach()
  string(APPEND text "\n}  // namespace quillane::wire\n")
  set(root "${CMAKE_CURRENT_BINARY_DIR}/generated")
  file(WRITE "${root}/${arg_HEADER}.new" "${text}")
  file(COPY_FILE "${root}/${arg_HEADER}.new" "${root}/${arg_HEADER}" ONLY_IF_DIFFERENT)
  file(REMOVE "${root}/${arg_HEADER}.new")
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE "${root}")
endfunction()
