# Robustness checks of the whole game: the crash-safety writer (tools/CrashWriter.cpp) that
# scripts/crash-safety kills while it writes the player's files, and the CTest tests that run
# it and the autopilot's chaos run on the real executable.
if(HARBOR_FUZZ)
  return()
endif()
add_executable(harbor_crash_writer tools/CrashWriter.cpp)
target_link_libraries(harbor_crash_writer PRIVATE game engine harbor_flags)

if(HARBOR_TESTS)
  add_test(NAME crash_safety COMMAND ${CMAKE_SOURCE_DIR}/scripts/crash-safety 20)
  set_tests_properties(crash_safety PROPERTIES LABELS chaos
                       ENVIRONMENT "HARBOR_CRASH_WRITER=$<TARGET_FILE:harbor_crash_writer>")
endif()

# A minute of the autopilot on the real executable of this build (under the sanitizers in the
# checked build): no finding, every population within its cap.
if(HARBOR_TESTS)
  add_test(NAME chaos_minute COMMAND ${CMAKE_SOURCE_DIR}/scripts/chaos 60 ${CMAKE_BINARY_DIR})
  set_tests_properties(chaos_minute PROPERTIES LABELS chaos TIMEOUT 900)
endif()
