# The checked build links with lld when it is installed: a test executable with the sanitizers
# and full debug information links in under half the time GNU ld takes. Release builds keep the
# system linker, so what is packaged does not change.
include(CheckLinkerFlag)
if(CMAKE_BUILD_TYPE STREQUAL "Check" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  check_linker_flag(CXX -fuse-ld=lld HARBOR_HAS_LLD)
  if(HARBOR_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# The checked build's executables are not position independent: a PIE test executable carries
# about a million relative relocations (the sanitizers' metadata is full of pointers) that every
# test process applies at start, a third of its start-up; ctest starts one process per test.
if(CMAKE_BUILD_TYPE STREQUAL "Check" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fno-pie)
  add_link_options(-no-pie)
endif()
