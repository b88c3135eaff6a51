# The version every program, page and package tells, made from the one number in the top-level
# project(VERSION ...) and what git says of the source tree:
#   1.2.0                       the commit tagged v1.2.0, with no change to a tracked file
#   1.2.0-dev.3.gabcdef123456   anything else: commits after that tag (or, with no such tag,
#   1.2.0-dev.gabcdef123456     just the commit), so a development build always says so
#   ...-dev.gabcdef123456.dirty and a tracked file differs from the commit
#   1.2.0-dev                   no git, or not a git tree: the commit cannot be told
#
# Run as a script at build time, so the dirty mark follows the tree and not the last configure:
#   cmake -DFLUID_SOURCE_DIR=... -DFLUID_BASE_VERSION=1.2.0 [-DFLUID_VERSION_OUTPUT=file.cpp]
#         -P cmake/FluidVersion.cmake
# With FLUID_VERSION_OUTPUT it writes the C++ definition of fluidVersion() there, or, given
# -DFLUID_VERSION_TEMPLATE=file, that file with @FLUID_VERSION@ replaced (only when the text
# changes, so that nothing is rebuilt for nothing); without, it prints the version on stdout.
cmake_minimum_required(VERSION 3.25)

function(fluid_describe_version source_dir base out_var)
  set(version "${base}-dev")
  find_package(Git QUIET)
  if(GIT_FOUND)
    # --long: an exact tag gives v1.2.0-0-g<hash>, so the release is told by the count 0.
    execute_process(
      COMMAND ${GIT_EXECUTABLE} -C "${source_dir}" describe --tags --long --always --dirty
              --abbrev=12 --match "v${base}"
      OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE failed ERROR_QUIET)
    # A tree inside another git tree would describe the outer one: only the tree's own top counts.
    execute_process(
      COMMAND ${GIT_EXECUTABLE} -C "${source_dir}" rev-parse --show-toplevel
      OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE top_failed ERROR_QUIET)
    if(NOT failed AND NOT top_failed)
      file(REAL_PATH "${top}" top)
      file(REAL_PATH "${source_dir}" source_real)
      if(top STREQUAL source_real)
        string(REPLACE "." "\\." base_pattern "${base}")
        set(dirty "")
        if(described MATCHES "-dirty$")
          set(dirty ".dirty")
          string(REGEX REPLACE "-dirty$" "" described "${described}")
        endif()
        if(described MATCHES "^v${base_pattern}-0-g[0-9a-f]+$" AND dirty STREQUAL "")
          set(version "${base}")
        elseif(described MATCHES "^v${base_pattern}-([0-9]+)-(g[0-9a-f]+)$")
          set(version "${base}-dev.${CMAKE_MATCH_1}.${CMAKE_MATCH_2}${dirty}")
        elseif(described MATCHES "^[0-9a-f]+$")
          set(version "${base}-dev.g${described}${dirty}")
        endif()
      endif()
    endif()
  endif()
  set(${out_var} "${version}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT FLUID_SOURCE_DIR OR NOT FLUID_BASE_VERSION)
    message(FATAL_ERROR "FluidVersion.cmake needs -DFLUID_SOURCE_DIR=... -DFLUID_BASE_VERSION=...")
  endif()
  fluid_describe_version("${FLUID_SOURCE_DIR}" "${FLUID_BASE_VERSION}" version)
  if(FLUID_VERSION_OUTPUT)
    if(FLUID_VERSION_TEMPLATE)
      # A file that names the version (the web page): @FLUID_VERSION@ replaced.
      file(READ "${FLUID_VERSION_TEMPLATE}" text)
      string(REPLACE "@FLUID_VERSION@" "${version}" text "${text}")
    else()
      set(text "// Written by cmake/FluidVersion.cmake at build time.\n#include \"scene/Version.h\"\n\nconst char* fluidVersion() { return \"${version}\"; }\n")
    endif()
    set(old "")
    if(EXISTS "${FLUID_VERSION_OUTPUT}")
      file(READ "${FLUID_VERSION_OUTPUT}" old)
    endif()
    if(NOT old STREQUAL text)
      file(WRITE "${FLUID_VERSION_OUTPUT}" "${text}")
    endif()
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${version}")
  endif()
endif()
