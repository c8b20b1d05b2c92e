# The web build: the game compiled to WebAssembly for a phone's browser (scripts/build-web.sh configures it
# with emscripten's toolchain). Its libraries come from PIMOLY_WEB_PREFIX, built from Debian's sources by
# scripts/web-deps.sh; nothing comes from emscripten's ports, which would download them.
set(PIMOLY_WEB_PREFIX "" CACHE PATH "The web libraries' prefix (scripts/web-deps.sh prints it)")
if(NOT IS_DIRECTORY "${PIMOLY_WEB_PREFIX}/lib")
  message(FATAL_ERROR "PIMOLY_WEB_PREFIX must name the prefix scripts/web-deps.sh built")
endif()
foreach(_pimoly_off PIMOLY_BUILD_TESTS PIMOLY_BUILD_BENCH PIMOLY_BUILD_SERVER PIMOLY_FUZZ PIMOLY_SANITIZE)
  set(${_pimoly_off} OFF CACHE BOOL "" FORCE)
endforeach()

list(PREPEND CMAKE_FIND_ROOT_PATH "${PIMOLY_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${PIMOLY_WEB_PREFIX}")
find_package(SDL2 2.26 CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_mixer 2.6 CONFIG REQUIRED)
find_package(SDL2_ttf 2.20 CONFIG REQUIRED)

# The libraries under the names the desktop build links (static ones in the prefix).
function(pimoly_web_alias name)
  if(TARGET ${name})
    return()
  endif()
  foreach(candidate ${ARGN})
    if(TARGET ${candidate})
      add_library(${name} INTERFACE IMPORTED)
      target_link_libraries(${name} INTERFACE ${candidate})
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "the web prefix has none of ${ARGN}")
endfunction()
pimoly_web_alias(SDL2::SDL2 SDL2::SDL2-static)
pimoly_web_alias(SDL2_image::SDL2_image SDL2_image::SDL2_image-static)
pimoly_web_alias(SDL2_mixer::SDL2_mixer SDL2_mixer::SDL2_mixer-static)
pimoly_web_alias(SDL2_ttf::SDL2_ttf SDL2_ttf::SDL2_ttf-static)

function(pimoly_web_library name file)
  if(NOT EXISTS "${PIMOLY_WEB_PREFIX}/lib/${file}")
    message(FATAL_ERROR "the web prefix has no lib/${file}")
  endif()
  add_library(${name} STATIC IMPORTED)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${PIMOLY_WEB_PREFIX}/lib/${file}"
    INTERFACE_INCLUDE_DIRECTORIES "${PIMOLY_WEB_PREFIX}/include")
endfunction()
pimoly_web_library(OpenSSL::Crypto libcrypto.a)
pimoly_web_library(ZLIB::ZLIB libz.a)
# Header-only: the prefix carries a copy of Debian's nlohmann-json headers.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${PIMOLY_WEB_PREFIX}/include/nlohmann-json")
set(PIMOLY_PLATFORM_LIBRARIES "")

# C++ exceptions are caught in the game (JSON parsing): emscripten leaves catching off unless asked.
# Coroutines' symmetric transfer needs WebAssembly tail calls, which the browsers run.
add_compile_options(-fexceptions -mtail-call)
add_link_options(-fexceptions -mtail-call)

function(pimoly_web_executable target)
  # What the page's build packs: the assets, the generated sounds and the fonts (tools/web_stage.py).
  set(PIMOLY_WEB_STAGE ${CMAKE_BINARY_DIR}/stage)
  set(PIMOLY_WEB_STAGE_STAMP ${PIMOLY_WEB_STAGE}/.stamp)
  file(GLOB_RECURSE _assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  add_custom_command(OUTPUT ${PIMOLY_WEB_STAGE_STAMP}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/web_stage.py --source ${CMAKE_SOURCE_DIR}
      --generated ${PIMOLY_GENERATED_ASSETS} --out ${PIMOLY_WEB_STAGE}
    COMMAND ${CMAKE_COMMAND} -E touch ${PIMOLY_WEB_STAGE_STAMP}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/web_stage.py ${_assets} ${PIMOLY_SOUND_STAMP}
    COMMENT "Staging the web build's packed files"
    VERBATIM)
  add_custom_target(pimoly_web_stage DEPENDS ${PIMOLY_WEB_STAGE_STAMP})
  add_dependencies(${target} pimoly_web_stage)
  set(_pre ${CMAKE_SOURCE_DIR}/src/platform/web/pre.js)
  # SDL's audio calls these JavaScript helpers of emscripten's, which its own port would have pulled in.
  # From a file: their names start with a dollar sign, which no shell would pass on as it is.
  set(_helpers ${CMAKE_BINARY_DIR}/web-library-helpers.json)
  file(WRITE ${_helpers} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_pre} ${PIMOLY_WEB_STAGE_STAMP})
  target_link_options(${target} PRIVATE
    "SHELL:-s MODULARIZE=1" "SHELL:-s EXPORT_NAME=createPimoly"
    # The page's Content-Security-Policy allows no eval.
    "SHELL:-s DYNAMIC_EXECUTION=0"
    "SHELL:-s ENVIRONMENT=web"
    "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s INITIAL_MEMORY=33554432" "SHELL:-s MAXIMUM_MEMORY=268435456"
    "SHELL:-s FORCE_FILESYSTEM=1" -lidbfs.js
    "SHELL:-s EXPORTED_FUNCTIONS=_main,_malloc,_free,_pimoly_viewport,_pimoly_page_state,_pimoly_command,_pimoly_http_done"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=ccall,cwrap,FS"
    "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_helpers}"
    "SHELL:--pre-js ${_pre}"
    "SHELL:--preload-file ${PIMOLY_WEB_STAGE}@/"
    # The page hands over pimoly.data itself (with progress and a clear message when it fails).
    "SHELL:-s MAX_WEBGL_VERSION=2")
endfunction()
