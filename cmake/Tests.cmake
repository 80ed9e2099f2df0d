# One test executable per folder under tests/ (tests/engine/Core -> test_engine_Core), so a
# module's tests build and run on their own. Each links the whole layer stack it mirrors.
include(GoogleTest)
add_library(harbor_test_support INTERFACE)
target_include_directories(harbor_test_support INTERFACE ${CMAKE_SOURCE_DIR}/tests)
file(GLOB_RECURSE HARBOR_TEST_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
set(HARBOR_TEST_DIRS "")
set(HARBOR_TEST_TARGETS "")
foreach(F ${HARBOR_TEST_FILES})
  get_filename_component(D ${F} DIRECTORY)
  list(APPEND HARBOR_TEST_DIRS ${D})
endforeach()
list(REMOVE_DUPLICATES HARBOR_TEST_DIRS)
# Mesa's shader cache is off: its writer thread, busy at exit while other test processes write
# the same cache, crashed LeakSanitizer's tracer at the end of GL tests that had passed (and a
# test should not depend on what earlier runs left in the user's cache). Leak checking is as it was.
set(HARBOR_TEST_ENVIRONMENT
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp)

# Test files are mostly template instantiations that run once: under the sanitizers -O0 builds
# them in less than half the time of -O1 and they run about as fast. The code under test keeps
# the configuration's optimisation.
function(harbor_test_flags TARGET)
  target_link_libraries(${TARGET} PRIVATE harbor_test_support GTest::gtest GTest::gmock GTest::gtest_main third_json harbor_flags)
  if(CMAKE_BUILD_TYPE STREQUAL "Check")
    target_compile_options(${TARGET} PRIVATE -O0)
  endif()
endfunction()

# The test executables are built with the same flags, so they share one precompiled header (the
# standard library, the engine's core headers and gtest: what every test file includes).
if(HARBOR_PCH)
  add_library(harbor_test_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(harbor_test_pch PRIVATE content game engine)
  harbor_test_flags(harbor_test_pch)
  target_precompile_headers(harbor_test_pch PRIVATE ${HARBOR_TEST_PCH_HEADERS})
endif()
foreach(D ${HARBOR_TEST_DIRS})
  file(RELATIVE_PATH REL ${CMAKE_SOURCE_DIR}/tests ${D})
  if(REL STREQUAL "support")
    continue()
  endif()
  string(REPLACE "/" "_" NAME "test_${REL}")
  file(GLOB SRC CONFIGURE_DEPENDS ${D}/*.cpp)
  add_executable(${NAME} ${SRC})
  string(REGEX MATCH "^[a-z]+" LAYER "${REL}")
  if(LAYER STREQUAL "engine")
    string(REGEX REPLACE "^engine/([A-Za-z]+).*" "engine_\\1" MOD "${REL}")
    target_link_libraries(${NAME} PRIVATE ${MOD})
  elseif(LAYER STREQUAL "game")
    target_link_libraries(${NAME} PRIVATE game engine)
  elseif(LAYER STREQUAL "app")
    target_link_libraries(${NAME} PRIVATE harbor_app)
    # Whole runs are tested on the real executable, started as a child process.
    target_compile_definitions(${NAME} PRIVATE HARBOR_EXECUTABLE="$<TARGET_FILE:harbor>")
    add_dependencies(${NAME} harbor)
  else()
    target_link_libraries(${NAME} PRIVATE content game engine)
  endif()
  harbor_test_flags(${NAME})
  harbor_unity(${NAME})
  # The header is used only with the flags it was built with: the modules below SDL lack the
  # define SDL's flags bring (_REENTRANT), so their tests parse their headers themselves.
  if(HARBOR_PCH AND NOT NAME MATCHES "^test_engine_(Core|Physics)$")
    target_precompile_headers(${NAME} REUSE_FROM harbor_test_pch)
  endif()
  # Each test carries its executable's name as a label (`ctest -L test_game_Weapons`) and the
  # environment scripts/test runs it in, so a bare ctest runs it the same way.
  gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${NAME})
  list(APPEND HARBOR_TEST_TARGETS ${NAME})
endforeach()

# The environment goes on the discovered tests from a script ctest reads after them: given to
# discovery's PROPERTIES, a list is split into property names and only its first variable
# reaches the test.
set(HARBOR_TEST_ENV_SCRIPT "")
foreach(NAME ${HARBOR_TEST_TARGETS})
  string(APPEND HARBOR_TEST_ENV_SCRIPT
         "if(DEFINED ${NAME}_TESTS)\n"
         "  set_tests_properties(\${${NAME}_TESTS} PROPERTIES ENVIRONMENT [==[${HARBOR_TEST_ENVIRONMENT}]==])\n"
         "endif()\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/harbor_test_environment.cmake "${HARBOR_TEST_ENV_SCRIPT}")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/harbor_test_environment.cmake)
