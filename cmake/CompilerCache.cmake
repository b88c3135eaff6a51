# The compiler cache: where ccache is installed, every compile goes through it, so a build folder
# made again (a new clone, a changed flag, a branch switched back) takes its objects from the
# cache instead of compiling them anew. Paths below the source folder are hashed relative to it,
# so two clones in different folders share their objects. FLUID_CCACHE=OFF turns it off; a
# launcher given on the command line wins. Not for emscripten, whose compiler driver the cache
# does not know. The test programs' precompiled header is cacheable only with the sloppiness
# below (its time stamps and macros are checked by the compiler itself).
option(FLUID_CCACHE "Compile through ccache where it is installed" ON)
if(FLUID_CCACHE AND NOT EMSCRIPTEN AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(FLUID_CCACHE_PROGRAM ccache)
  if(FLUID_CCACHE_PROGRAM)
    set(launcher env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_SLOPPINESS=pch_defines,time_macros
                 ${FLUID_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  endif()
endif()
