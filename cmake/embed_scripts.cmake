# quillane_embed_scripts(<target> HEADER <path> NAMESPACE <namespace>
#                        [PREFIX <prefix>] [SUFFIX <suffix>] SCRIPTS <file>...)
#
# Embeds JavaScript files into C++: a header, made at build time and remade
# when a script changes, holds each file as
#   inline constexpr char <prefix><name><suffix>[] = R"qjs(...)qjs";
# with <name> the file's name without its extension in snake case
# (linkClicks.js -> link_clicks). The target's sources include it as <path>.
# A script holding the literal's closing delimiter is refused.
#
# Run with -P (by the build, never by hand), this file writes one such header.

if(CMAKE_SCRIPT_MODE_FILE)
  set(text "// Generated at build time from the scripts below; do not edit.\n#pragma once\n\nnamespace ${NAMESPACE} {\n")
  string(REPLACE "|" ";" entries "${ENTRIES}")
  foreach(entry IN LISTS entries)
    string(FIND "${entry}" "=" split)
    string(SUBSTRING "${entry}" 0 ${split} name)
    math(EXPR start "${split} + 1")
    string(SUBSTRING "${entry}" ${start} -1 file)
    file(READ "${file}" script)
    string(FIND "${script}" ")qjs\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${file} holds the literal's closing delimiter )qjs\"")
    endif()
    string(APPEND text "\n// ${file}\ninline constexpr char ${name}[] = R\"qjs(${script})qjs\";\n")
  endforeach()
  string(APPEND text "\n}  // namespace ${NAMESPACE}\n")
  file(WRITE "${HEADER}.new" "${text}")
  file(COPY_FILE "${HEADER}.new" "${HEADER}" ONLY_IF_DIFFERENT)
  file(REMOVE "${HEADER}.new")
  return()
endif()

set(QUILLANE_EMBED_SCRIPTS_TOOL "${CMAKE_CURRENT_LIST_FILE}")

function(quillane_embed_scripts target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "HEADER;NAMESPACE;PREFIX;SUFFIX" "SCRIPTS")
  if(NOT arg_HEADER OR NOT arg_NAMESPACE OR NOT arg_SCRIPTS)
    message(FATAL_ERROR "quillane_embed_scripts(${target}) needs HEADER, NAMESPACE and SCRIPTS")
  endif()
  set(root "${CMAKE_CURRENT_BINARY_DIR}/embedded")
  set(header "${root}/${arg_HEADER}")
  set(entries "")
  set(files "")
  foreach(file IN LISTS arg_SCRIPTS)
    get_filename_component(file "${file}" ABSOLUTE)
    get_filename_component(stem "${file}" NAME_WE)
    string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" name "${stem}")
    string(TOLOWER "${arg_PREFIX}${name}${arg_SUFFIX}" name)
    list(APPEND entries "${name}=${file}")
    list(APPEND files "${file}")
  endforeach()
  # The entries travel as one argument: "|" keeps the list from being split.
  string(REPLACE ";" "|" entries "${entries}")
  # Targets of one folder may share a header: its rule is made once.
  get_property(made DIRECTORY PROPERTY quillane_embedded_headers)
  if(NOT header IN_LIST made)
    set_property(DIRECTORY APPEND PROPERTY quillane_embedded_headers "${header}")
    add_custom_command(
      OUTPUT "${header}"
      COMMAND ${CMAKE_COMMAND} "-DHEADER=${header}" "-DNAMESPACE=${arg_NAMESPACE}" "-DENTRIES=${entries}"
              -P "${QUILLANE_EMBED_SCRIPTS_TOOL}"
      DEPENDS ${files} "${QUILLANE_EMBED_SCRIPTS_TOOL}"
      COMMENT "Embedding scripts into ${arg_HEADER}"
      VERBATIM)
  endif()
  target_sources(${target} PRIVATE "${header}")
  target_include_directories(${target} PRIVATE "${root}")
endfunction()
