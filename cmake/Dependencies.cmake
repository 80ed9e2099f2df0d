# Third-party libraries, all from Debian packages. Their headers are system headers so that
# -Werror judges only our own code.
if(EMSCRIPTEN)
  include(cmake/Web.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

macro(harbor_third NAME)
  add_library(${NAME} INTERFACE)
endmacro()

harbor_third(third_glm)
find_path(GLM_INCLUDE glm/glm.hpp REQUIRED)
target_include_directories(third_glm SYSTEM INTERFACE ${GLM_INCLUDE})
target_compile_definitions(third_glm INTERFACE GLM_FORCE_LEFT_HANDED GLM_FORCE_DEPTH_ZERO_TO_ONE GLM_ENABLE_EXPERIMENTAL)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
harbor_third(third_sdl2)
target_link_libraries(third_sdl2 INTERFACE PkgConfig::SDL2)

pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
harbor_third(third_gl)
target_link_libraries(third_gl INTERFACE PkgConfig::EPOXY)

pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
harbor_third(third_bullet)
target_link_libraries(third_bullet INTERFACE PkgConfig::BULLET)

pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
harbor_third(third_openal)
target_link_libraries(third_openal INTERFACE PkgConfig::OPENAL)

pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
harbor_third(third_freetype)
target_link_libraries(third_freetype INTERFACE PkgConfig::FREETYPE)

harbor_third(third_recast)
find_path(RECAST_INCLUDE Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOURCROWD_LIB DetourCrowd REQUIRED)
target_include_directories(third_recast SYSTEM INTERFACE ${RECAST_INCLUDE})
target_link_libraries(third_recast INTERFACE ${DETOURCROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})

harbor_third(third_stb)
find_path(STB_INCLUDE stb_image_write.h PATH_SUFFIXES stb REQUIRED)
target_include_directories(third_stb SYSTEM INTERFACE ${STB_INCLUDE})

# Number parsing that gives the same results as std::from_chars without needing a standard
# library that has it for floating point (phones' libc++ does not).
harbor_third(third_fast_float)
find_path(FAST_FLOAT_INCLUDE fast_float/fast_float.h REQUIRED)
target_include_directories(third_fast_float SYSTEM INTERFACE ${FAST_FLOAT_INCLUDE})

harbor_third(third_json)
find_path(JSON_INCLUDE nlohmann/json.hpp REQUIRED)
target_include_directories(third_json SYSTEM INTERFACE ${JSON_INCLUDE})

find_package(GTest REQUIRED)
find_package(benchmark QUIET)

# Crash reports with symbolised back-traces (backward-cpp over libdw); optional, so a machine
# without them still builds, without crash reports.
find_path(BACKWARD_INCLUDE backward.hpp)
find_library(DW_LIB dw)
find_path(DW_INCLUDE elfutils/libdw.h)
