# Project-wide build rules: warnings, sanitizers, ccache, and the helpers every folder uses.

find_program(KOVAR_CCACHE ccache)
if(KOVAR_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${KOVAR_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KOVAR_CCACHE})
endif()

add_compile_options(-Wall -Wextra)
if(KOVAR_FUZZ)
  # Every library is instrumented, so the fuzzers see coverage and the sanitizers see faults in
  # the code they reach, not only in the targets' own files.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(KOVAR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# A decimal-comma locale for the tests that prove no text follows the C library's locale,
# generated into the build tree from the `locales` package's sources (no root needed); tests
# reach it through LOCPATH. Empty when it cannot be made: those tests then say so and skip.
set(KOVAR_LOCALE_DIR "")
find_program(KOVAR_LOCALEDEF localedef)
if(KOVAR_TESTS AND KOVAR_LOCALEDEF AND EXISTS /usr/share/i18n/locales/de_DE)
  set(locale_dir ${CMAKE_BINARY_DIR}/locale)
  if(NOT EXISTS ${locale_dir}/de_DE.UTF-8/LC_NUMERIC)
    file(MAKE_DIRECTORY ${locale_dir})
    execute_process(COMMAND ${KOVAR_LOCALEDEF} -i de_DE -f UTF-8 ${locale_dir}/de_DE.UTF-8
                    OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(EXISTS ${locale_dir}/de_DE.UTF-8/LC_NUMERIC)
    set(KOVAR_LOCALE_DIR ${locale_dir})
  endif()
endif()

# Every test program's environment.
set(KOVAR_TEST_ENVIRONMENT
    "GTEST_BRIEF=1;QT_QPA_PLATFORM=offscreen;QT_FONT_DPI=96;KOVAR_SOURCE_DIR=${PROJECT_SOURCE_DIR};KOVAR_LOCALE_DIR=${KOVAR_LOCALE_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")

# kovar_library(<name> [DEPS <libs>...] [PRIVATE_DEPS <libs>...])
# One library per folder: every .cpp of the folder (not its tests/, benchmarks/ or fuzz/).
# Includes are written from the repository root: #include "platform/runtime/SysUtils.h".
function(kovar_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(STATUS "${name}: no sources yet, skipped")
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(KOVAR_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(test_sources)
      add_executable(${name}_tests ${test_sources})
      target_link_libraries(${name}_tests PRIVATE ${name} GTest::gtest GTest::gtest_main)
      # GoogleTest's header is the heaviest part of every test file.
      target_precompile_headers(${name}_tests PRIVATE <gtest/gtest.h> <string> <vector>)
      # One CTest test per executable: starting a process per case (Qt, fonts, sanitizers)
      # would cost more than the cases themselves. GTEST_BRIEF shows only the failures.
      add_test(NAME ${name} COMMAND ${name}_tests WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "${KOVAR_TEST_ENVIRONMENT}")
    endif()
  endif()
  if(KOVAR_BENCHMARKS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/benchmarks)
    file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/benchmarks/*.cpp)
    if(bench_sources)
      add_executable(${name}_bench ${bench_sources})
      target_link_libraries(${name}_bench PRIVATE ${name} benchmark::benchmark benchmark::benchmark_main)
    endif()
  endif()
  if(KOVAR_FUZZ AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
    file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
    foreach(src ${fuzz_sources})
      get_filename_component(stem ${src} NAME_WE)
      add_executable(${name}_fuzz_${stem} ${src})
      target_link_options(${name}_fuzz_${stem} PRIVATE -fsanitize=fuzzer)
      target_link_libraries(${name}_fuzz_${stem} PRIVATE ${name})
    endforeach()
  endif()
endfunction()

# Extra link dependencies of a folder's test executable (helpers such as the offscreen Qt test kit).
function(kovar_test_deps name)
  if(TARGET ${name}_tests)
    target_link_libraries(${name}_tests PRIVATE ${ARGN})
  endif()
endfunction()
