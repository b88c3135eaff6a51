# fluid_glad: the OpenGL 3.3 core and WGL entry points for the Windows programs, generated at
# build time by glad 2 (Debian's python3-glad; `pip install glad2` elsewhere) from the registry
# files it carries, so nothing is downloaded. --reproducible leaves no date in the files. WGL
# gets the extensions the context source uses; OpenGL none (3.3 core is all the device needs).
find_program(FLUID_GLAD_EXECUTABLE glad REQUIRED)
set(FLUID_GLAD_DIR ${CMAKE_BINARY_DIR}/glad)
set(FLUID_GLAD_OUTPUTS
  ${FLUID_GLAD_DIR}/src/gl.c
  ${FLUID_GLAD_DIR}/src/wgl.c
  ${FLUID_GLAD_DIR}/include/glad/gl.h
  ${FLUID_GLAD_DIR}/include/glad/wgl.h
  ${FLUID_GLAD_DIR}/include/KHR/khrplatform.h)
add_custom_command(
  OUTPUT ${FLUID_GLAD_OUTPUTS}
  COMMAND ${FLUID_GLAD_EXECUTABLE} --reproducible --api gl:core=3.3,wgl=1.0
          --extensions WGL_ARB_create_context,WGL_ARB_create_context_profile,WGL_ARB_extensions_string,WGL_EXT_extensions_string,WGL_EXT_swap_control
          --out-path ${FLUID_GLAD_DIR} c
  COMMENT "Generating the OpenGL loader with glad"
  VERBATIM)
add_library(fluid_glad STATIC ${FLUID_GLAD_DIR}/src/gl.c ${FLUID_GLAD_DIR}/src/wgl.c)
target_include_directories(fluid_glad SYSTEM PUBLIC ${FLUID_GLAD_DIR}/include)
target_compile_definitions(fluid_glad PUBLIC FLUID_GL_LOADER_GLAD=1)
target_link_libraries(fluid_glad PUBLIC opengl32 gdi32)
# Generated code: its warnings are not ours to fix.
target_compile_options(fluid_glad PRIVATE -w)
