# Cross build for 64-bit Windows with Debian's mingw-w64 (gcc 12, package g++-mingw-w64-x86-64):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The posix flavour of the compiler is used because only its C++ runtime has std::thread (the
# force worker's second thread) in gcc 12; everything is linked statically, so the programs need
# no DLL beyond those of Windows itself and opengl32. Programs built here run on this machine
# through wine (cmake/wine-run.sh), which CTest and test discovery use as the emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FLUID_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FLUID_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FLUID_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${FLUID_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FLUID_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthreads linked into every program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)

# GoogleTest for the Windows tests is compiled from Debian's source package (googletest).
set(FLUID_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build the tests with")
