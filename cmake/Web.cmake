# The browser build (emscripten): the third-party targets of Dependencies.cmake made from what
# scripts/web built into HARBOR_WEB_PREFIX (SDL2, Bullet, Recast/Detour, FreeType from Debian's
# sources), emscripten's own OpenAL and GLES 3 headers, and the header-only libraries of the
# desktop build. One thread: no shared memory, so no pthreads anywhere.
set(HARBOR_WEB_PREFIX "" CACHE PATH "Where scripts/web installed the libraries built for the browser")
if(NOT HARBOR_WEB_PREFIX OR NOT EXISTS "${HARBOR_WEB_PREFIX}/include/SDL2/SDL.h")
  message(FATAL_ERROR "HARBOR_WEB_PREFIX must name the libraries scripts/web builds (build with scripts/web)")
endif()
set(web_lib "${HARBOR_WEB_PREFIX}/lib")
set(web_inc "${HARBOR_WEB_PREFIX}/include")

add_library(Threads::Threads INTERFACE IMPORTED)
# The game catches exceptions (bad content, JSON): emscripten leaves them off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

macro(harbor_third NAME)
  add_library(${NAME} INTERFACE)
endmacro()

# Header-only libraries come from the desktop's Debian packages. The emscripten toolchain does
# not search /usr/include (its headers are for this machine's libc), so each library's own folder
# is linked into a folder of its own and only that is put on the include path.
set(web_host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${web_host_headers}")
foreach(entry glm fast_float nlohmann stb)
  if(NOT EXISTS "/usr/include/${entry}")
    message(FATAL_ERROR "/usr/include/${entry} is missing: run scripts/setup")
  endif()
  if(NOT EXISTS "${web_host_headers}/${entry}")
    file(CREATE_LINK "/usr/include/${entry}" "${web_host_headers}/${entry}" SYMBOLIC)
  endif()
endforeach()

harbor_third(third_glm)
target_include_directories(third_glm SYSTEM INTERFACE "${web_host_headers}")
target_compile_definitions(third_glm INTERFACE GLM_FORCE_LEFT_HANDED GLM_FORCE_DEPTH_ZERO_TO_ONE GLM_ENABLE_EXPERIMENTAL)

harbor_third(third_sdl2)
target_include_directories(third_sdl2 SYSTEM INTERFACE "${web_inc}" "${web_inc}/SDL2")
target_link_libraries(third_sdl2 INTERFACE "${web_lib}/libSDL2.a")

# WebGL 2 through emscripten's GLES 3 headers; the link flags are on the executable.
harbor_third(third_gl)

harbor_third(third_bullet)
target_include_directories(third_bullet SYSTEM INTERFACE "${web_inc}/bullet")
target_link_libraries(third_bullet INTERFACE "${web_lib}/libBulletDynamics.a" "${web_lib}/libBulletCollision.a"
                      "${web_lib}/libLinearMath.a")

harbor_third(third_openal)
target_link_options(third_openal INTERFACE -lopenal)

harbor_third(third_freetype)
target_include_directories(third_freetype SYSTEM INTERFACE "${web_inc}/freetype2")
target_link_libraries(third_freetype INTERFACE "${web_lib}/libfreetype.a")

harbor_third(third_recast)
target_include_directories(third_recast SYSTEM INTERFACE "${web_inc}/recastnavigation")
target_link_libraries(third_recast INTERFACE "${web_lib}/libDetourCrowd.a" "${web_lib}/libDetour.a"
                      "${web_lib}/libRecast.a")

harbor_third(third_stb)
target_include_directories(third_stb SYSTEM INTERFACE "${web_host_headers}/stb")

harbor_third(third_fast_float)
target_include_directories(third_fast_float SYSTEM INTERFACE "${web_host_headers}")

harbor_third(third_json)
target_include_directories(third_json SYSTEM INTERFACE "${web_host_headers}")

# The page and the game's executable: called from the root CMakeLists.txt once `harbor` exists.
function(harbor_web_executable TARGET)
  set_target_properties(${TARGET} PROPERTIES SUFFIX ".js")
  target_link_options(${TARGET} PRIVATE
    -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=0
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    -sEXIT_RUNTIME=0 -sENVIRONMENT=web -lidbfs.js
    -sEXPORTED_FUNCTIONS=_main,_harbor_web_state_json,_malloc,_free
    -sEXPORTED_RUNTIME_METHODS=UTF8ToString
    "--pre-js=${CMAKE_SOURCE_DIR}/web/harbor-pre.js"
    "--preload-file=${CMAKE_SOURCE_DIR}/data/fonts@/data/fonts")
endfunction()
