# Precompiled headers: the standard library, the engine's core headers and, for tests, gtest are
# parsed once per target instead of once per source file. Under the sanitizers parsing is a third
# to a half of a source file's compile, so this is most of what a fresh checked build costs.
# HARBOR_PCH=OFF builds without them (to catch a missing #include, as clang-check does).
option(HARBOR_PCH "Precompile the standard, engine core and gtest headers" ON)

set(HARBOR_PCH_HEADERS
    <algorithm> <array> <cmath> <cstdint> <functional> <memory> <optional> <string>
    <string_view> <unordered_map> <utility> <vector>
    ${CMAKE_SOURCE_DIR}/engine/Core/Math.h
    ${CMAKE_SOURCE_DIR}/engine/Core/Ref.h
    ${CMAKE_SOURCE_DIR}/engine/Core/Log.h
    ${CMAKE_SOURCE_DIR}/engine/Core/Event.h
    ${CMAKE_SOURCE_DIR}/engine/Core/Object.h
    ${CMAKE_SOURCE_DIR}/engine/Core/Component.h
    ${CMAKE_SOURCE_DIR}/engine/Core/Transform.h
    ${CMAKE_SOURCE_DIR}/engine/Core/Scene.h
    ${CMAKE_SOURCE_DIR}/engine/Core/Time.h)
set(HARBOR_TEST_PCH_HEADERS ${HARBOR_PCH_HEADERS}
    <filesystem> <gtest/gtest.h>
    ${CMAKE_SOURCE_DIR}/engine/Core/Engine.h
    ${CMAKE_SOURCE_DIR}/engine/Core/SceneManager.h)

# A library's sources share one precompiled header built with the library's own flags.
function(harbor_precompile TARGET)
  if(HARBOR_PCH)
    target_precompile_headers(${TARGET} PRIVATE ${HARBOR_PCH_HEADERS})
  endif()
endfunction()

# The compiler cache keys a source on the precompiled header it includes; it needs to be told
# that the header's build time and defines do not change what the source compiles to.
if(HARBOR_PCH AND CCACHE_PROGRAM)
  set(HARBOR_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${HARBOR_CCACHE_LAUNCHER})
endif()
