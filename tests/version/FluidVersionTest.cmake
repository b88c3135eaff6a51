# cmake/FluidVersion.cmake against small git trees made here: a release only from the commit
# tagged with the project's number and no change to a tracked file, "-dev." with the commit
# otherwise, ".dirty" for changes, no commit for a tree that git does not own; and the written
# source rewritten only when its text changes.
# cmake -DFLUID_VERSION_SCRIPT=.../cmake/FluidVersion.cmake -DWORK_DIR=... -P FluidVersionTest.cmake
cmake_minimum_required(VERSION 3.25)
find_package(Git REQUIRED)
set(base 1.0.0)
set(repo "${WORK_DIR}/repo")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${repo}")

set(failures 0)
function(git)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C "${repo}" -c user.name=test -c user.email=test@test
                  ${ARGN} RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE err)
  if(failed)
    message(FATAL_ERROR "git ${ARGN}: ${err}")
  endif()
endfunction()
function(head out_var)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C "${repo}" rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE hash OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out_var} "${hash}" PARENT_SCOPE)
endfunction()
function(expect what dir expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DFLUID_SOURCE_DIR=${dir} -DFLUID_BASE_VERSION=${base}
                  -P "${FLUID_VERSION_SCRIPT}" OUTPUT_VARIABLE got OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT got STREQUAL expected)
    message(SEND_ERROR "${what}: expected '${expected}', got '${got}'")
  else()
    message(STATUS "${what}: ${got}")
  endif()
endfunction()

# Not (yet) a git tree: the commit cannot be told.
expect("a tree without git" "${repo}" "${base}-dev")

git(init -q)
file(WRITE "${repo}/tracked.txt" "one\n")
git(add tracked.txt)
git(commit -q -m one)
head(first)
expect("commits, no tag" "${repo}" "${base}-dev.g${first}")

git(tag v0.9.0)
expect("tagged with another number" "${repo}" "${base}-dev.g${first}")

git(tag -a v${base} -m release)
expect("the release commit" "${repo}" "${base}")

file(WRITE "${repo}/untracked.txt" "not in git\n")
expect("an untracked file beside the release" "${repo}" "${base}")

file(APPEND "${repo}/tracked.txt" "two\n")
expect("a tracked file changed on the release" "${repo}" "${base}-dev.0.g${first}.dirty")

git(commit -q -a -m two)
head(second)
expect("one commit after the release" "${repo}" "${base}-dev.1.g${second}")

file(APPEND "${repo}/tracked.txt" "three\n")
expect("changed, one commit after the release" "${repo}" "${base}-dev.1.g${second}.dirty")

# A folder inside somebody else's git tree (an unpacked source archive in a home kept in git)
# is not that tree's commit.
file(MAKE_DIRECTORY "${repo}/vendored/sph")
expect("a folder inside another git tree" "${repo}/vendored/sph" "${base}-dev")

# The written source: the version in fluidVersion(), rewritten only when it changes, so that a
# build with nothing new compiles nothing.
set(source "${WORK_DIR}/Version.cpp")
set(write_command ${CMAKE_COMMAND} -DFLUID_SOURCE_DIR=${repo} -DFLUID_BASE_VERSION=${base}
    -DFLUID_VERSION_OUTPUT=${source} -P "${FLUID_VERSION_SCRIPT}")
execute_process(COMMAND ${write_command})
file(READ "${source}" text)
if(NOT text MATCHES "return \"${base}-dev\\.1\\.g${second}\\.dirty\";")
  message(SEND_ERROR "the written source does not return the version:\n${text}")
endif()
file(TOUCH_NOCREATE "${source}")
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
file(TIMESTAMP "${source}" before "%s")
execute_process(COMMAND ${write_command})
file(TIMESTAMP "${source}" after "%s")
if(NOT before STREQUAL after)
  message(SEND_ERROR "the source was rewritten with the same version")
endif()
git(commit -q -a -m three)
execute_process(COMMAND ${write_command})
file(READ "${source}" text)
if(text MATCHES "dirty")
  message(SEND_ERROR "the source still says dirty after the commit:\n${text}")
endif()
