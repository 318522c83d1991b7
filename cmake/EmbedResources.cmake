# Embedding files as named resources (platform/base/Resources.h).
#
# zv_embed_resources(TARGET DIR): an OBJECT library TARGET holding every file under DIR (subfolders
# included; CMakeLists.txt and hidden files left out) as a resource named after the file without its
# extension, in upper case, with the extension in upper case as its type: bitmaps/ZVTREEDRAGCOPY.bmp is
# "ZVTREEDRAGCOPY" of type "BMP". Form definitions (.dfm) take the type "RCDATA", where the form reader
# looks for them. Each file becomes one generated source that registers itself when the
# program starts; an OBJECT library's objects are always linked into the target that links it, so the
# blobs survive static linking without anything referring to them. Link TARGET directly into the
# executable (OBJECT libraries do not pass on their objects transitively). A project that adds this tree
# with add_subdirectory calls it for its own files as well.
#
# Run with -P, this file is the generator: INPUT, NAME, TYPE and OUTPUT describe one file.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  # 32 bytes a line keeps the generated file readable by tools that choke on huge lines.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x[0-9a-f][0-9a-f]," 32 line)
  string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
  file(WRITE "${OUTPUT}.tmp"
    "// Generated from ${INPUT} at build time.\n"
    "#include \"platform/base/Resources.h\"\n\n"
    "namespace {\n\n"
    "// A trailing zero keeps the array non-empty and text resources terminated.\n"
    "alignas(16) const unsigned char Data[] = {\n${bytes}0x00};\n"
    "const TResourceEntry Entries[] = {{\"${NAME}\", \"${TYPE}\", Data, ${size}}};\n"
    "const TResourceRegistrar Registrar(Entries, 1);\n\n"
    "}  // namespace\n")
  file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
  return()
endif()

function(zv_embed_resources target dir)
  # This file is the generator; a variable set beside the function would be missing in a project that
  # calls it from its own folder.
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${dir}/*")
  set(sources)
  set(seen)
  foreach(file ${files})
    file(RELATIVE_PATH rel "${dir}" "${file}")
    get_filename_component(base "${file}" NAME)
    if(base STREQUAL "CMakeLists.txt" OR rel MATCHES "(^|/)\\.")
      continue()
    endif()
    get_filename_component(name "${file}" NAME_WLE)
    get_filename_component(ext "${file}" LAST_EXT)
    string(TOUPPER "${name}" name)
    string(TOUPPER "${ext}" type)
    string(REGEX REPLACE "^\\." "" type "${type}")
    if(type STREQUAL "DFM")
      set(type RCDATA)
    endif()
    if(NOT name MATCHES "^[A-Z0-9_.-]+$" OR NOT type MATCHES "^[A-Z0-9_]*$")
      message(FATAL_ERROR "Resource file ${rel}: names may hold letters, digits, '_', '-' and '.' only")
    endif()
    if("${type}/${name}" IN_LIST seen)
      message(FATAL_ERROR "Resource ${name} of type ${type} comes from two files (one is ${rel})")
    endif()
    list(APPEND seen "${type}/${name}")
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}/${name}.${type}.cpp")
    add_custom_command(
      OUTPUT "${out}"
      COMMAND "${CMAKE_COMMAND}" -DINPUT=${file} -DNAME=${name} -DTYPE=${type} -DOUTPUT=${out}
              -P "${script}"
      DEPENDS "${file}" "${script}"
      COMMENT "Embedding ${rel}"
      VERBATIM)
    list(APPEND sources "${out}")
  endforeach()
  if(NOT sources)
    # An OBJECT library needs a source even when there is nothing to embed yet.
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}/empty.cpp")
    file(WRITE "${out}" "// No resources.\n")
    list(APPEND sources "${out}")
  endif()
  add_library(${target} OBJECT ${sources})
  # Each generated file defines the same names in its own unit; batching them would collide.
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${target} PUBLIC platform_base)
endfunction()
