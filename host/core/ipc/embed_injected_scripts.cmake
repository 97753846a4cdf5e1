# cmake -DFOLDER=page/dist-injected -DOUTPUT=injected_scripts.cpp -P embed_injected_scripts.cmake
# Writes the compiled page scripts (bridge.js, dialogs.js, linkClicks.js) into
# a C++ source as raw string literals, one per script.
set(text "// Generated from ${FOLDER} at build time; do not edit.\n#include \"core/ipc/injected_scripts.hpp\"\n\nnamespace quillane {\n")
foreach(pair "bridge;injected_bridge" "dialogs;injected_dialogs" "linkClicks;injected_link_clicks")
  list(GET pair 0 file)
  list(GET pair 1 name)
  file(READ "${FOLDER}/${file}.js" script)
  string(FIND "${script}" ")qjs\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${FOLDER}/${file}.js holds the literal's closing delimiter")
  endif()
  string(APPEND text "\nextern const std::string_view ${name} = R\"qjs(${script})qjs\";\n")
endforeach()
string(APPEND text "\n}  // namespace quillane\n")
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
