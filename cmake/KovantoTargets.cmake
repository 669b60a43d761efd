# Shared settings for the project's own targets.

function(kv_defaults target)
  # Every source compiles with -pthread (the app is threaded throughout, and
  # some libraries' flags bring it anyway), so one precompiled header serves all.
  target_compile_options(${target} PRIVATE -Wall -Wextra -pthread
    # GCC 12's flow warnings misfire inside the standard library: "maybe
    # uninitialized" on std::variant and std::optional members, and, once
    # optimising, "array bounds" inside std::pair and shared_ptr and
    # "restrict" on `"text" + std::string` (GCC bug 105329). Clang and newer
    # GCCs check the same code without them.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-array-bounds -Wno-restrict>)
  if(KV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_include_directories(${target} PUBLIC
    ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/Classes)
endfunction()

# kv_library(NAME DIR [DEPS ...] [PRIVATE_DEPS ...] [PCH header ...]
#            [EXCLUDE file ...]): a static library of every source under DIR
# but the EXCLUDE ones. PCH names heavy headers only this library includes; it
# then gets a precompiled header of its own.
function(kv_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;PCH;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources "${dir}/${excluded}")
  endforeach()
  if(NOT sources)
    # A layer whose sources are not written yet: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/Classes)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  kv_defaults(${name})
  if(ARG_PCH AND KV_PRECOMPILED_HEADERS)
    target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/standard.h ${ARG_PCH})
  else()
    kv_precompiled_headers(${name})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# Test source files per CTest shard. A test program runs as a few processes
# (GoogleTest's sharding), not one process per test: each process start costs
# far more than most tests, and a few shards per program still keep every core
# busy. Integration tests wait on loopback servers, so they get smaller shards.
set(KV_UNIT_FILES_PER_SHARD 8 CACHE STRING "Unit test sources per CTest shard")
set(KV_INTEGRATION_FILES_PER_SHARD 2 CACHE STRING "Integration test sources per CTest shard")

# kv_test(NAME DIR [DEPS ...] [LABELS ...]): one GoogleTest program of every
# source under DIR. Sources under DIR/integration (tests that start outside
# parties: the loopback API server, the chat server) form a second program
# NAME_integration with the CTest label "integration". Every shard carries the
# folder's label (its path under tests/, as "Classes/Shell"), so
# `ctest -L Classes/Shell` runs one folder.
#
# INTEGRATION_SHARDS gives the integration program that many shards instead
# of one per KV_INTEGRATION_FILES_PER_SHARD files: for a folder whose walks of
# every screen outweigh its other files many times over.
function(kv_test name dir)
  cmake_parse_arguments(ARG "" "INTEGRATION_SHARDS" "DEPS;LABELS" ${ARGN})
  file(RELATIVE_PATH folder_label ${PROJECT_SOURCE_DIR}/tests ${dir})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/integration/")
  file(GLOB_RECURSE integration_sources CONFIGURE_DEPENDS "${dir}/integration/*.cpp")
  if(sources)
    kv_test_program(${name} "unit;${folder_label};${ARG_LABELS}" "${ARG_DEPS}"
      ${KV_UNIT_FILES_PER_SHARD} ${sources})
  endif()
  if(integration_sources)
    # The shards asked for, if any (read by kv_test_program): the walks'
    # tests spread over them by GoogleTest's sharding, not by file.
    set(shards_asked "${ARG_INTEGRATION_SHARDS}")
    kv_test_program(${name}_integration "integration;${folder_label};${ARG_LABELS}" "${ARG_DEPS}"
      ${KV_INTEGRATION_FILES_PER_SHARD} ${integration_sources})
  endif()
endfunction()

function(kv_test_program name labels deps files_per_shard)
  add_executable(${name} ${ARGN})
  kv_defaults(${name})
  target_link_libraries(${name} PRIVATE ${deps} kv_test_main kv_test_support GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  kv_test_precompiled_headers(${name})

  list(LENGTH ARGN file_count)
  math(EXPR shards "(${file_count} + ${files_per_shard} - 1) / ${files_per_shard}")
  # Heavier shards first, so the longest ones do not start last.
  math(EXPR cost "100 * ${file_count} / (${files_per_shard} * ${shards})")
  if(shards_asked)
    set(shards ${shards_asked})
  endif()
  math(EXPR last "${shards} - 1")
  if("integration" IN_LIST labels)
    math(EXPR cost "${cost} * 10")
  endif()
  foreach(index RANGE ${last})
    set(test_name "${name}")
    if(shards GREATER 1)
      set(test_name "${name}/${index}")
    endif()
    # Brief output: only failures (with their messages) and the summary, so a
    # failing shard names its failing tests in CTest's output. The time limit
    # is for a hang, not for speed: a shard that takes 30 s alone took 270 s
    # while two whole runs and several builds shared the machine.
    add_test(NAME ${test_name} COMMAND ${name} --gtest_brief=1 --gtest_color=no
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${test_name} PROPERTIES
      LABELS "${labels}" TIMEOUT 900 COST ${cost}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# kv_reuse_precompiled_header(TARGET PCH_TARGET HEADER [LIBS ...] [DEFINES ...]):
# TARGET uses the precompiled HEADER that the object library PCH_TARGET builds
# once for every target compiled with the same options. GCC refuses the header
# where a macro defined when it was built is missing, so DEFINES must be those
# of every target that shares it.
function(kv_reuse_precompiled_header target pch_target header)
  cmake_parse_arguments(ARG "" "" "LIBS;DEFINES" ${ARGN})
  if(NOT KV_PRECOMPILED_HEADERS)
    return()
  endif()
  if(NOT TARGET ${pch_target})
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${pch_target}.cpp CONTENT "")
    add_library(${pch_target} OBJECT ${CMAKE_BINARY_DIR}/${pch_target}.cpp)
    kv_defaults(${pch_target})
    target_link_libraries(${pch_target} PRIVATE ${ARG_LIBS})
    target_compile_definitions(${pch_target} PRIVATE ${ARG_DEFINES})
    target_precompile_headers(${pch_target} PRIVATE ${header})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch_target})
endfunction()

# The libraries' and programs' precompiled header: the standard headers.
function(kv_precompiled_headers target)
  kv_reuse_precompiled_header(${target} kv_pch ${PROJECT_SOURCE_DIR}/cmake/pch/standard.h)
endfunction()

# The test programs' one: the standard headers and GoogleTest.
function(kv_test_precompiled_headers target)
  kv_reuse_precompiled_header(${target} kv_test_pch ${PROJECT_SOURCE_DIR}/cmake/pch/tests.h
    LIBS GTest::gtest GTest::gmock DEFINES KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
