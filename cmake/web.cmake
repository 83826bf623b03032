# The web build's libraries: SDL2, SDL2_ttf, freetype, Bullet and SQLite built for emscripten by
# scripts/build-web into MOTOCITY_WEB_LIBS; OpenAL and GLES 3 (WebGL 2) come with emscripten.
set(MOTOCITY_WEB_LIBS "${CMAKE_SOURCE_DIR}/build/web-libs" CACHE PATH "The libraries built for the web")
if(NOT EXISTS "${MOTOCITY_WEB_LIBS}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in ${MOTOCITY_WEB_LIBS}: build with scripts/build-web")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${MOTOCITY_WEB_LIBS}")
list(APPEND CMAKE_PREFIX_PATH "${MOTOCITY_WEB_LIBS}")

# The gaps of emscripten's older standard library (coroutine, stop_token, jthread, bit_cast, float
# charconv) are filled by the headers of this folder, ahead of the library's own.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/engine/core/compat")
# The game throws and catches at start-up (a bad save, a missing file): exceptions stay on.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Emscripten's clang also reports private fields nothing reads yet; g++ (the desktop build) does not,
# and the game keeps such fields under the names its design gives them.
add_compile_options(-Wno-unused-private-field)

find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
# Emscripten's sysroot has an SDL2 config of its own that pulls its (downloaded) SDL port in.
find_package(SDL2 REQUIRED CONFIG PATHS "${MOTOCITY_WEB_LIBS}/lib/cmake/SDL2" NO_DEFAULT_PATH)
find_package(SDL2_ttf REQUIRED CONFIG PATHS "${MOTOCITY_WEB_LIBS}/lib/cmake/SDL2_ttf" NO_DEFAULT_PATH)
foreach(target SDL2::SDL2 SDL2_ttf::SDL2_ttf)
  if(NOT TARGET ${target})
    add_library(${target} INTERFACE IMPORTED)
    target_link_libraries(${target} INTERFACE ${target}-static)
  endif()
endforeach()

add_library(OpenAL::OpenAL INTERFACE IMPORTED)
target_link_libraries(OpenAL::OpenAL INTERFACE -lopenal)
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET INTERFACE "${MOTOCITY_WEB_LIBS}/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE
    "${MOTOCITY_WEB_LIBS}/lib/libBulletDynamics.a" "${MOTOCITY_WEB_LIBS}/lib/libBulletCollision.a"
    "${MOTOCITY_WEB_LIBS}/lib/libLinearMath.a")
# GL comes straight from GLES3/gl3.h: no loader in a browser.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)

# The content and the fonts are packed into motocity.data at these paths.
set(MOTOCITY_CONTENT_DIR "/content")

# motocity.html/.js/.wasm/.data: the page, its loader, the game and its files. One thread (no
# cross-origin isolation needed), WebGL 2, memory that grows with the city, the save in IndexedDB.
function(motocity_web_page target)
  set(web "${CMAKE_SOURCE_DIR}/engine/platform/web")
  set(fonts /usr/share/fonts/truetype/dejavu)
  set_target_properties(${target} PROPERTIES SUFFIX ".html" LINK_DEPENDS "${web}/shell.html;${web}/pre.js")
  target_link_options(${target} PRIVATE
      -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
      -sEXPORTED_RUNTIME_METHODS=ccall -lidbfs.js -lopenal
      # Debian's emscripten calls a page minifier it does not ship (and passes it a list).
      -sMINIFY_HTML=0
      "SHELL:--shell-file ${web}/shell.html" "SHELL:--pre-js ${web}/pre.js"
      "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content/scenes@/content/scenes"
      "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content/assets@/content/assets")
  foreach(font DejaVuSans DejaVuSans-Bold DejaVuSans-Oblique DejaVuSans-BoldOblique)
    target_link_options(${target} PRIVATE "SHELL:--preload-file ${fonts}/${font}.ttf@${fonts}/${font}.ttf")
  endforeach()
  # The installable app: its manifest and icons beside the page, and the service worker that
  # caches this build's files by their contents.
  set(app_files motocity.webmanifest icon-192.png icon-512.png)
  set(copies)
  foreach(file ${app_files})
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different "${web}/${file}" "${CMAKE_BINARY_DIR}/${file}")
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD ${copies}
      COMMAND python3 "${web}/make_service_worker.py" "${web}/service_worker.js" "${CMAKE_BINARY_DIR}"
              motocity.html motocity.js motocity.wasm motocity.data ${app_files}
      VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${web}/service_worker.js")
  # The packed files: an edited scene or asset list is packed again.
  file(GLOB_RECURSE packed CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/scenes/*" "${CMAKE_SOURCE_DIR}/content/assets/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${packed}")
endfunction()
