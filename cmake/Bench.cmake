if(NOT benchmark_FOUND)
  message(STATUS "Google Benchmark not found: benchmarks are skipped")
  return()
endif()
# Every bench/*.cpp is its own benchmark executable; `benchmarks` builds them all. Their figures
# come from the release build, which builds them by default. The checked build leaves them to
# that target, so a fresh scripts/test does not compile them (scripts/clang-check still proves
# they compile).
file(GLOB HARBOR_BENCH_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
add_custom_target(benchmarks)
foreach(F ${HARBOR_BENCH_FILES})
  get_filename_component(N ${F} NAME_WE)
  add_executable(bench_${N} ${F})
  target_link_libraries(bench_${N} PRIVATE content game engine benchmark::benchmark harbor_flags third_json)
  add_dependencies(benchmarks bench_${N})
  if(CMAKE_BUILD_TYPE STREQUAL "Check")
    set_target_properties(bench_${N} PROPERTIES EXCLUDE_FROM_ALL ON)
    target_compile_options(bench_${N} PRIVATE -O0)
  endif()
endforeach()
