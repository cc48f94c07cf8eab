# Helpers that give every project target the same warnings and include root.

set(VENDREL_WARNINGS -Wall -Wextra)

# vendrel_library(<name> [INTERFACE] SOURCES ... DEPS ...)
# One library target per engine module or game subsystem; includes are rooted at the repository
# ("engine/core/Logger.h"). The engine knows nothing of the game: a vendrel_* target that names a
# quoravel_* dependency stops the configure.
function(vendrel_library name)
  cmake_parse_arguments(ARG "INTERFACE" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(name MATCHES "^vendrel_")
    foreach(dep IN LISTS ARG_DEPS ARG_PRIVATE_DEPS)
      if(dep MATCHES "^quoravel_")
        message(FATAL_ERROR "vendrel_library(${name}): engine target may not depend on game target ${dep}")
      endif()
    endforeach()
  endif()
  if(ARG_INTERFACE)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    target_compile_features(${name} INTERFACE cxx_std_20)
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    target_compile_options(${name} PRIVATE ${VENDREL_WARNINGS})
    target_compile_features(${name} PUBLIC cxx_std_20)
  endif()
endfunction()
