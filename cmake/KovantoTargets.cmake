# Shared settings for the project's own targets.

function(kv_defaults target)
  # GCC 12 reports false "maybe uninitialized" errors on std::optional and
  # false "array bounds" errors inside std::pair and shared_ptr at -O2.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
    $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-array-bounds>)
  target_include_directories(${target} PUBLIC
    ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/Classes)
endfunction()

# kv_library(NAME DIR [DEPS ...]): a static library of every source under DIR.
function(kv_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  if(NOT sources)
    # A layer whose sources are not written yet: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/Classes)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  kv_defaults(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# kv_test(NAME DIR [DEPS ...]): one GoogleTest program of every source under DIR.
# Sources under DIR/integration (tests that start outside parties: the loopback
# API server, the chat server) form a second program NAME_integration with the
# CTest label "integration".
function(kv_test name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/integration/")
  file(GLOB_RECURSE integration_sources CONFIGURE_DEPENDS "${dir}/integration/*.cpp")
  if(sources)
    kv_test_program(${name} "unit;${ARG_LABELS}" "${ARG_DEPS}" ${sources})
  endif()
  if(integration_sources)
    kv_test_program(${name}_integration "integration;${ARG_LABELS}" "${ARG_DEPS}" ${integration_sources})
  endif()
endfunction()

function(kv_test_program name labels deps)
  add_executable(${name} ${ARGN})
  kv_defaults(${name})
  target_link_libraries(${name} PRIVATE ${deps} kv_test_support GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
