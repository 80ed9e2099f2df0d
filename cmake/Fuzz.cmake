# Fuzzers (fuzz/*Fuzz.cpp): libFuzzer targets built with clang in their own build folder (preset
# "fuzz"). Every library of the game is compiled with coverage and the sanitizers there; the
# build preset builds only the `fuzzers` target, so only the libraries they link are built.
# scripts/fuzz builds and runs them over their corpora in fuzz/corpus/<name>.
option(HARBOR_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(NOT HARBOR_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "HARBOR_FUZZ needs clang (the preset \"fuzz\" selects it)")
endif()

# UBSan's function-type check is left out: clang 14 cannot emit it beside the coverage
# counters ("Cannot represent a difference across sections"); the checked build has it.
target_compile_options(harbor_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                       -fno-sanitize=function -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
target_link_options(harbor_flags INTERFACE -fsanitize=address,undefined)
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld HARBOR_FUZZ_HAS_LLD)
if(HARBOR_FUZZ_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

add_custom_target(fuzzers)
file(GLOB HARBOR_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*Fuzz.cpp)
foreach(F ${HARBOR_FUZZ_SOURCES})
  get_filename_component(N ${F} NAME_WE)
  string(REGEX REPLACE "Fuzz$" "" N "${N}")
  add_executable(fuzz_${N} ${F})
  target_link_libraries(fuzz_${N} PRIVATE game engine harbor_flags)
  target_link_options(fuzz_${N} PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_${N} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(fuzzers fuzz_${N})
endforeach()
