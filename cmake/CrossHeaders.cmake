# The build machine's header-only libraries (GLM, stb) for the cross builds (Windows with
# mingw-w64, WebAssembly with emscripten). The target's compiler must not see the build machine's
# /usr/include as a whole (its C library headers would hide the target's own), so the two libraries' folders are linked into a folder of their own, offered
# through the names the build looks for: glm::glm (through glm_DIR) and FLUID_STB_INCLUDE_DIR.
set(FLUID_HOST_INCLUDE_DIR /usr/include CACHE PATH "Where the build machine keeps glm/ and stb/")
set(FLUID_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${FLUID_HOST_HEADERS}/include ${FLUID_HOST_HEADERS}/cmake/glm)
foreach(library glm stb)
  if(NOT EXISTS ${FLUID_HOST_HEADERS}/include/${library})
    file(CREATE_LINK ${FLUID_HOST_INCLUDE_DIR}/${library} ${FLUID_HOST_HEADERS}/include/${library}
         SYMBOLIC)
  endif()
endforeach()
file(WRITE ${FLUID_HOST_HEADERS}/cmake/glm/glmConfig.cmake
  "if(NOT TARGET glm::glm)\n"
  "  add_library(glm::glm INTERFACE IMPORTED)\n"
  "  set_target_properties(glm::glm PROPERTIES\n"
  "    INTERFACE_INCLUDE_DIRECTORIES ${FLUID_HOST_HEADERS}/include\n"
  "    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${FLUID_HOST_HEADERS}/include)\n"
  "endif()\n")
set(glm_DIR ${FLUID_HOST_HEADERS}/cmake/glm CACHE PATH "GLM for the cross build" FORCE)
set(FLUID_STB_INCLUDE_DIR ${FLUID_HOST_HEADERS}/include/stb CACHE PATH "stb's headers" FORCE)
