# SPIR-V modules built from our GLSL at build time.
#
# add_spirv_module(<name> STAGES <stage>:<entry>[:<file>] ...
#                  [SOURCE_DIR <dir>] [OUTPUT_DIR <dir>] [TARGET_ENV vulkan1.0|vulkan1.1]
#                  [DEFINES NAME=VALUE ...] [TARGET <target-name>])
#
# Each stage is compiled by glslangValidator from <file> (default <SOURCE_DIR>/<name>.<stage>) with its
# `main` renamed to <entry>; all stages are linked into one module with spirv-link, checked with
# spirv-val, and written to <OUTPUT_DIR>/<name>.spv (default <build>/assets/shaders). The renderer's
# placeholder constants are always defined. A module holding the bytes "{{" fails the build: the
# device's placeholder substitution never reaches SPIR-V, so such a module would carry the text raw.
# The custom target (default spirv_<name>) is part of ALL.

find_program(VENDREL_GLSLANG_VALIDATOR glslangValidator REQUIRED)
find_program(VENDREL_SPIRV_LINK spirv-link REQUIRED)
find_program(VENDREL_SPIRV_VAL spirv-val REQUIRED)

set(VENDREL_SHADER_DEFINES
  MAX_INSTANCES=900
  CLUSTER_TILE_SIZE=32
  CLUSTER_Z_SLICES=16
  MAX_LIGHTS_PER_CLUSTER=8
  MAX_LIGHTS=64)
set(VENDREL_SPIRV_PLACEHOLDER_CHECK ${CMAKE_CURRENT_LIST_DIR}/VendrelSpirvPlaceholderCheck.cmake)

function(add_spirv_module name)
  cmake_parse_arguments(ARG "" "SOURCE_DIR;OUTPUT_DIR;TARGET_ENV;TARGET" "STAGES;DEFINES" ${ARGN})
  if(NOT ARG_STAGES)
    message(FATAL_ERROR "add_spirv_module(${name}): no STAGES")
  endif()
  if(NOT ARG_SOURCE_DIR)
    set(ARG_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${VENDREL_ASSETS_DIR}/shaders)
  endif()
  if(NOT ARG_TARGET_ENV)
    set(ARG_TARGET_ENV vulkan1.0)
  endif()
  if(NOT ARG_TARGET)
    set(ARG_TARGET spirv_${name})
  endif()

  set(defines)
  foreach(def IN LISTS VENDREL_SHADER_DEFINES ARG_DEFINES)
    list(APPEND defines -D${def})
  endforeach()

  set(work_dir ${CMAKE_CURRENT_BINARY_DIR}/spirv/${name})
  file(MAKE_DIRECTORY ${work_dir} ${ARG_OUTPUT_DIR})
  set(objects)
  foreach(spec IN LISTS ARG_STAGES)
    string(REPLACE ":" ";" parts "${spec}")
    list(LENGTH parts part_count)
    if(part_count LESS 2)
      message(FATAL_ERROR "add_spirv_module(${name}): stage '${spec}' is not <stage>:<entry>[:<file>]")
    endif()
    list(GET parts 0 stage)
    list(GET parts 1 entry)
    if(part_count GREATER 2)
      list(GET parts 2 source)
    else()
      set(source ${name}.${stage})
    endif()
    if(NOT IS_ABSOLUTE ${source})
      set(source ${ARG_SOURCE_DIR}/${source})
    endif()
    set(object ${work_dir}/${entry}.${stage}.spv)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${VENDREL_GLSLANG_VALIDATOR} -V --quiet --target-env ${ARG_TARGET_ENV}
              --source-entrypoint main -e ${entry} -S ${stage} ${defines} -I${ARG_SOURCE_DIR}
              --depfile ${object}.d -o ${object} ${source}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "GLSL ${name}: ${entry} (${stage})"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()

  set(linked ${work_dir}/${name}.linked.spv)
  set(output ${ARG_OUTPUT_DIR}/${name}.spv)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${VENDREL_SPIRV_LINK} --target-env ${ARG_TARGET_ENV} ${objects} -o ${linked}
    COMMAND ${VENDREL_SPIRV_VAL} --target-env ${ARG_TARGET_ENV} ${linked}
    COMMAND ${CMAKE_COMMAND} -DSPIRV_FILE=${linked} -P ${VENDREL_SPIRV_PLACEHOLDER_CHECK}
    COMMAND ${CMAKE_COMMAND} -E copy ${linked} ${output}
    DEPENDS ${objects} ${VENDREL_SPIRV_PLACEHOLDER_CHECK}
    COMMENT "SPIR-V ${name}.spv"
    VERBATIM)
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${output})
endfunction()
