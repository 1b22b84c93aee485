# The browser build's dependencies, as the same targets the desktop build finds with pkg-config and
# find_package: SDL2 and Bullet from the WebAssembly cache that scripts/web-deps fills; the header-only
# libraries from Debian's headers through a folder of links (all of /usr/include would bring in the
# host's C library); OpenAL and WebGL 2 from emscripten itself. The store needs no SQL engine here.
set(OOBLECK_WEB_DEPS "" CACHE PATH "Prefix with SDL2 and Bullet built for WebAssembly (scripts/web-deps)")
if(NOT OOBLECK_WEB_DEPS)
  execute_process(COMMAND "${CMAKE_SOURCE_DIR}/scripts/web-deps" OUTPUT_VARIABLE deps
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "scripts/web-deps could not build the WebAssembly SDL2 and Bullet")
  endif()
  set(OOBLECK_WEB_DEPS "${deps}" CACHE PATH "Prefix with SDL2 and Bullet built for WebAssembly" FORCE)
endif()
if(NOT EXISTS "${OOBLECK_WEB_DEPS}/lib/libSDL2.a" OR NOT EXISTS "${OOBLECK_WEB_DEPS}/lib/libBulletDynamics.a")
  message(FATAL_ERROR "OOBLECK_WEB_DEPS (\"${OOBLECK_WEB_DEPS}\") holds no WebAssembly SDL2 and Bullet: "
                      "run scripts/web-deps and pass the folder it prints")
endif()

set(web_include "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${web_include}")
foreach(entry nlohmann glm fmt CLI stb tiny_gltf.h)
  if(NOT EXISTS "/usr/include/${entry}")
    message(FATAL_ERROR "/usr/include/${entry} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK "/usr/include/${entry}" "${web_include}/${entry}" SYMBOLIC)
endforeach()

function(oob_web_target name)
  cmake_parse_arguments(W "" "" "INCLUDE;LIBS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${W_INCLUDE}" INTERFACE_LINK_LIBRARIES "${W_LIBS}"
    INTERFACE_COMPILE_DEFINITIONS "${W_DEFINES}")
endfunction()

oob_web_target(PkgConfig::SDL2 INCLUDE "${OOBLECK_WEB_DEPS}/include/SDL2" LIBS "${OOBLECK_WEB_DEPS}/lib/libSDL2.a")
oob_web_target(PkgConfig::BULLET INCLUDE "${OOBLECK_WEB_DEPS}/include/bullet"
  LIBS "${OOBLECK_WEB_DEPS}/lib/libBulletDynamics.a;${OOBLECK_WEB_DEPS}/lib/libBulletCollision.a;${OOBLECK_WEB_DEPS}/lib/libLinearMath.a")
oob_web_target(PkgConfig::EPOXY LIBS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
oob_web_target(PkgConfig::OPENAL LIBS "-lopenal")
oob_web_target(PkgConfig::STB INCLUDE "${web_include}/stb")
oob_web_target(nlohmann_json::nlohmann_json INCLUDE "${web_include}")
oob_web_target(glm::glm INCLUDE "${web_include}")
oob_web_target(fmt::fmt INCLUDE "${web_include}" DEFINES "FMT_HEADER_ONLY")
oob_web_target(CLI11::CLI11 INCLUDE "${web_include}")
oob_web_target(TinyGLTF::TinyGLTF INCLUDE "${web_include}")

# The libc++ of Debian's emscripten lacks a few C++20 pieces; these headers add them (web build only).
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/src/platform/web/compat")
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
