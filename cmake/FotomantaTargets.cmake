# Helpers that give every target of the project the same warnings, include root and naming.

function(fotomanta_set_warnings target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wsign-conversion -Wnon-virtual-dtor -Wold-style-cast)
  if(FOTOMANTA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# fotomanta_add_library(area SOURCES … [DEPS …]) makes the static library fotomanta::area.
function(fotomanta_add_library area)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(fotomanta_${area} STATIC ${ARG_SOURCES})
  add_library(fotomanta::${area} ALIAS fotomanta_${area})
  target_include_directories(fotomanta_${area} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(fotomanta_${area} PUBLIC ${ARG_DEPS})
  fotomanta_set_warnings(fotomanta_${area})
endfunction()

# fotomanta_add_test(name SOURCES … [DEPS …] [LABELS …] [OWN_MAIN]) makes one GoogleTest program
# per area; OWN_MAIN leaves out GoogleTest's main for a program that brings its own.
function(fotomanta_add_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    FOTOMANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    FOTOMANTA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/../shared/fixtures")
  fotomanta_set_warnings(${name})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 120)
endfunction()
