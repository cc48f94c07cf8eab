# What a from-scratch sanitizer build spends its time on besides compiling: linking some 160
# executables and writing their debug information. scripts/test.sh turns both down.

# lld (or else gold) links the sanitizer builds' large executables several times faster than ld.bfd.
option(VENDREL_FAST_LINKER "Link with lld, or gold when lld is missing" ON)
if(VENDREL_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld VENDREL_LINKER_LLD)
  if(VENDREL_LINKER_LLD)
    add_link_options(-fuse-ld=lld)
  else()
    check_linker_flag(CXX -fuse-ld=gold VENDREL_LINKER_GOLD)
    if(VENDREL_LINKER_GOLD)
      add_link_options(-fuse-ld=gold)
    endif()
  endif()
endif()

# Line tables only: sanitizer and crash stack traces keep their files, lines and functions, while
# objects and executables lose the type and variable information a debugger would show.
option(VENDREL_DEBUG_LINES_ONLY "Debug and RelWithDebInfo builds keep line tables only (-g1)" OFF)
if(VENDREL_DEBUG_LINES_ONLY)
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endif()

# Unity builds: the chosen targets compile their sources in batches, one compiler run per batch, so the
# headers they share (GoogleTest, the engine's, the standard library's) are parsed once per batch
# instead of once per file. Off by default so everyday builds keep per-file errors and incremental
# rebuilds; scripts/test.sh turns it on for its from-scratch build.
option(VENDREL_UNITY_BUILD "Compile the targets marked with vendrel_unity() as unity batches" OFF)
set(VENDREL_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")

# vendrel_unity(<target>...): marks targets whose sources build cleanly together (no clashing
# file-local names).
function(vendrel_unity)
  if(NOT VENDREL_UNITY_BUILD)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VENDREL_UNITY_BATCH_SIZE})
    # GCC takes the sources a batch includes for headers and warns that a test class derives from a
    # fixture in an anonymous namespace; that is only a hazard in a header.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endforeach()
endfunction()

# One precompiled GoogleTest for every test program: parsing its headers took a sanitizer build about
# a second and a half of each of the hundred-odd test programs (0.8 s with the precompiled header). Off
# by default, since a precompiled header hides a test source that forgot an include; scripts/test.sh
# turns it on.
option(VENDREL_TEST_PCH "Test programs share one precompiled GoogleTest header" OFF)
