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
