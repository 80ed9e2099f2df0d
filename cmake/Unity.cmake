# Unity builds: a target's sources are compiled in batches, each batch one translation unit that
# includes a few .cpp files of one folder. The headers they share are parsed, and their inline
# functions and templates instantiated and instrumented, once per batch instead of once per file,
# which under the sanitizers is most of a fresh checked build's cost.
#
# A batch holds only files of one folder (in name order, HARBOR_UNITY_BATCH at most), so a new
# file can only meet names of its own folder; file-local names (anonymous namespaces, static
# functions, `using namespace` at file scope) must not repeat within a folder. A file that must
# be compiled alone goes into HARBOR_UNITY_SKIP below (or gets SKIP_UNITY_BUILD_INCLUSION).
# HARBOR_UNITY=OFF builds every file on its own; scripts/clang-check always checks file by file.
option(HARBOR_UNITY "Compile each folder's sources in batches (unity build)" OFF)
set(HARBOR_UNITY_BATCH 8 CACHE STRING "Most .cpp files of one folder compiled as one unit")
# A test folder holds few files (a dozen at most) that share the test headers, the fixtures and
# gtest's templates: the whole folder goes into one batch.
set(HARBOR_UNITY_TEST_BATCH 64 CACHE STRING "Most .cpp files of one test folder compiled as one unit")

# Files compiled on their own, relative to the source root (none at present: a clash is cheaper
# to rename away than a file compiled alone).
set(HARBOR_UNITY_SKIP "")

# harbor_unity(TARGET [BATCH]): BATCH overrides HARBOR_UNITY_BATCH for this target.
function(harbor_unity TARGET)
  if(NOT HARBOR_UNITY)
    return()
  endif()
  set(BATCH ${HARBOR_UNITY_BATCH})
  if(ARGC GREATER 1)
    set(BATCH ${ARGV1})
  endif()
  if(BATCH LESS 2)
    return()
  endif()
  get_target_property(SRC ${TARGET} SOURCES)
  list(SORT SRC)
  set(COUNT_DIRS "")
  foreach(F ${SRC})
    if(NOT F MATCHES "\\.cpp$")
      continue()
    endif()
    file(RELATIVE_PATH REL ${CMAKE_SOURCE_DIR} ${F})
    if(REL IN_LIST HARBOR_UNITY_SKIP)
      continue()
    endif()
    get_filename_component(DIR ${REL} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${DIR}" KEY)
    if(NOT DEFINED N_${KEY})
      set(N_${KEY} 0)
    endif()
    math(EXPR CHUNK "${N_${KEY}} / ${BATCH}")
    math(EXPR N_${KEY} "${N_${KEY}} + 1")
    set_property(SOURCE ${F} PROPERTY UNITY_GROUP "${KEY}_${CHUNK}")
  endforeach()
  set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC warns about a class with a member or base from an anonymous namespace when the class is
  # declared in an included file, as it would be in a header; in a batch every .cpp is an included
  # file, so it fires on test fixtures and pimpl members that are sound in their own file. Only
  # the batches go without it: the release build compiles each file alone with it on.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${TARGET} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
