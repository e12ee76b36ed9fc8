# Project-wide build rules: warnings, sanitizers, ccache, and the helpers every folder uses.

# ccache, when installed. Paths below the source folder are hashed relative to it and the working
# folder is left out, so a clone in another folder reuses the cache; precompiled headers need the
# two sloppiness settings ccache documents for them.
find_program(KOVAR_CCACHE ccache)
if(KOVAR_CCACHE)
  set(kovar_launcher ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${KOVAR_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${kovar_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${kovar_launcher})
endif()

# A faster linker when there is one: large sanitizer executables spend much of their build linking.
foreach(linker mold lld)
  find_program(KOVAR_LD_${linker} ld.${linker})
  if(KOVAR_LD_${linker})
    add_link_options(-fuse-ld=${linker})
    break()
  endif()
endforeach()

# Unity builds: a folder's files are compiled a few at a time, so their common headers are read and
# their inline functions compiled once per batch instead of once per file. The batch stays small
# enough for the memory of a sanitizer build. Turn off to check that every file compiles on its own.
option(KOVAR_UNITY_BUILD "Compile the files of each library and test program in batches" ON)
set(KOVAR_UNITY_BATCH_SIZE 8 CACHE STRING "Files per unity batch")

add_compile_options(-Wall -Wextra)
# Qt's signal and slot keywords are macros that would take names such as "slots" from every file that
# sees a Qt header; nothing here uses them.
add_compile_definitions(QT_NO_KEYWORDS)
if(KOVAR_FUZZ)
  # Every library is instrumented, so the fuzzers see coverage and the sanitizers see faults in
  # the code they reach, not only in the targets' own files.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(KOVAR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Programs at a fixed address: a position-independent test program carried millions of
  # relocations (2.5 million in the payroll's) that the loader applied at every start, a third of
  # a start's processor time, and that the linker wrote out. The code stays position-independent,
  # as Qt requires.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
elseif(KOVAR_THREAD_SANITIZE)
  # Races between the main thread and the background print thread; see DEVELOPING.md.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Precompiled headers. One is built per kind of target and reused by every target of that kind:
# libraries, libraries on Qt, test programs, test programs on Qt (Qt compiles position-independent,
# which a precompiled header must match). Each is held by a small target of its own, so a target that
# reuses it waits for that header only, not for another library.
set(KOVAR_PCH_HEADERS
    <algorithm> <cstdint> <cstring> <functional> <map> <memory> <mutex> <optional> <stdexcept>
    <string> <string_view> <unordered_map> <utility> <vector>
    <platform/runtime/Types.h> <platform/runtime/Exceptions.h> <platform/runtime/Strings.h>)
set(KOVAR_PCH_QT_HEADERS
    <QtCore/QString> <QtGui/QImage> <QtGui/QPainter> <QtGui/QFont> <QtGui/QFontMetrics>
    <QtWidgets/QApplication> <QtWidgets/QWidget>)
set(KOVAR_PCH_TEST_HEADERS <gtest/gtest.h> <filesystem> <fstream>)
# Test programs are compiled lightly optimised whatever the build type: their own code is seldom
# hot, and under the sanitizers their long test bodies took twice as long to compile at -O1 as at
# -Og. The libraries they test keep the build type's own. clang's -Og is its -O1, under
# which a batch of test bodies took six times as long to compile as at -O0.
set(KOVAR_TEST_COMPILE_OPTIONS $<IF:$<CXX_COMPILER_ID:Clang>,-O0,-Og>)
# The test programs' own files are checked for memory faults but not for undefined behaviour: the
# libraries under test keep both checks, and the undefined-behaviour checks doubled the compile time
# of test bodies (GoogleTest's macros expand into much checked arithmetic and many casts).
if(KOVAR_SANITIZE)
  list(APPEND KOVAR_TEST_COMPILE_OPTIONS -fno-sanitize=undefined)
endif()

# kovar_pch_holder(<name> LIBS <libs>... HEADERS <headers>... [OPTIONS <compile options>...])
function(kovar_pch_holder name)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS;OPTIONS" ${ARGN})
  if(TARGET ${name})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Holds a precompiled header that other targets reuse.\n")
  add_library(${name} OBJECT ${source})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
  # clang writes the headers' modification times into a precompiled header, so two checkouts of
  # the same sources at the same path (a worktree mounted over the main one) made different headers
  # and every file compiled with them missed the compiler cache. The header still holds its
  # sources' full paths, so a clone in another folder builds its own.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>)
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# True when <target> links Qt, directly or through the libraries it links.
function(kovar_links_qt out target)
  set(pending ${target})
  set(seen)
  set(${out} FALSE PARENT_SCOPE)
  while(pending)
    list(POP_FRONT pending item)
    # Qt's imported targets are visible only below the folder that found Qt: match them by name.
    if(item MATCHES "^Qt6::")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs ${item} ${property})
      if(libs)
        list(APPEND pending ${libs})
      endif()
    endforeach()
  endwhile()
endfunction()

# Gives <target> the precompiled header of its kind and, when asked, a unity build.
function(kovar_speed_up target kind)
  if(KOVAR_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${KOVAR_UNITY_BATCH_SIZE})
    # In a batch every file is an included one, which GCC takes for a header when a class derives
    # from a file-local one (test fixtures in anonymous namespaces do).
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  kovar_links_qt(qt ${target})
  set(libs)
  set(headers ${KOVAR_PCH_HEADERS})
  set(holder kovar_pch)
  set(options)
  if(qt)
    list(APPEND libs Qt6::Widgets Qt6::Gui Qt6::PrintSupport)
    list(APPEND headers ${KOVAR_PCH_QT_HEADERS})
    string(APPEND holder _qt)
  endif()
  if(kind STREQUAL "tests")
    list(APPEND libs GTest::gtest)
    list(APPEND headers ${KOVAR_PCH_TEST_HEADERS})
    string(APPEND holder _tests)
    # The precompiled header is built with the same options as the programs that reuse it
    # (clang refuses one built at another optimisation level).
    set(options ${KOVAR_TEST_COMPILE_OPTIONS})
    target_compile_options(${target} PRIVATE ${options})
  endif()
  kovar_pch_holder(${holder} LIBS ${libs} HEADERS ${headers} OPTIONS ${options})
  set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${holder})
endfunction()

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

# Every test program's environment; the offscreen ones draw without a display.
set(KOVAR_TEST_ENVIRONMENT_COMMON
    "GTEST_BRIEF=1;QT_FONT_DPI=96;KOVAR_SOURCE_DIR=${PROJECT_SOURCE_DIR};KOVAR_LOCALE_DIR=${KOVAR_LOCALE_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
if(KOVAR_THREAD_SANITIZE)
  # A report fails the program; the suppressions name only code outside this project.
  string(APPEND KOVAR_TEST_ENVIRONMENT_COMMON
         ";TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/scripts/tsan.supp")
endif()
set(KOVAR_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${KOVAR_TEST_ENVIRONMENT_COMMON}")
# The programs of xtests/ run on an X server of their own: the pointer, the keyboard focus and
# the grabs belong to a display, and two programs driving one would disturb each other.
# KOVAR_X11 makes a missing display or XTest fail them instead of skipping; no session bus (the
# X11 plugin's failed attempt to reach one is all it would leak).
set(KOVAR_X11_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=xcb;KOVAR_X11=1;DBUS_SESSION_BUS_ADDRESS=disabled:;${KOVAR_TEST_ENVIRONMENT_COMMON}")
set(KOVAR_XVFB_RUN xvfb-run -a -s "-screen 0 1024x768x24")

# The home folder every CTest entry is given (scripts/guarded-home): empty and read-only, checked
# after the last entry. The test programs set a home of their own as they start, so nothing a test
# stores reaches the user's settings, and a write that slips past them fails the run.
set(KOVAR_GUARDED_HOME ${CMAKE_BINARY_DIR}/guarded-home)
set(KOVAR_GUARDED_HOME_ENVIRONMENT
    "HOME=${KOVAR_GUARDED_HOME};XDG_CONFIG_HOME=${KOVAR_GUARDED_HOME}/.config;XDG_CACHE_HOME=${KOVAR_GUARDED_HOME}/.cache;XDG_DATA_HOME=${KOVAR_GUARDED_HOME}/.local/share;XDG_STATE_HOME=${KOVAR_GUARDED_HOME}/.local/state")

# Every entry of the directory, however it was added, runs in the guarded home; deferred to the
# end of the directory, after the last add_test and set_tests_properties there.
function(kovar_guard_home_of_directory_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    if(test STREQUAL "guarded_home_prepare" OR test STREQUAL "guarded_home_untouched")
      continue()
    endif()
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${KOVAR_GUARDED_HOME_ENVIRONMENT})
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED guarded_home)
  endforeach()
endfunction()

# Schedules the above once for the directory being read.
macro(kovar_guard_home_of_this_directory)
  get_property(kovar_home_guarded DIRECTORY PROPERTY KOVAR_HOME_GUARDED)
  if(KOVAR_TESTS AND NOT kovar_home_guarded)
    set_property(DIRECTORY PROPERTY KOVAR_HOME_GUARDED TRUE)
    cmake_language(DEFER CALL kovar_guard_home_of_directory_tests)
  endif()
endmacro()

# kovar_shared_tested_libraries(<sources variable> <folder>): the folder's other programs (xtests/,
# benchmarks/) start the same libraries as its test program, so one without a TestedLibraries.cpp
# of its own shares tests/TestedLibraries.cpp.
macro(kovar_shared_tested_libraries sources folder)
  if(${sources} AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/TestedLibraries.cpp
     AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/TestedLibraries.cpp)
    list(APPEND ${sources} ${CMAKE_CURRENT_SOURCE_DIR}/tests/TestedLibraries.cpp)
  endif()
endmacro()

# kovar_library(<name> [DEPS <libs>...] [PRIVATE_DEPS <libs>...] [SHARDS <n>] [COST <seconds>]
#               [SOURCE_DIRS <sub-folders>...] [THREAD_TESTS <files of tests/>...])
# One library per folder: every .cpp of the folder (not its tests/, xtests/, benchmarks/ or fuzz/),
# and every .cpp of the sub-folders SOURCE_DIRS names, a large library's parts; each sub-folder's
# files follow the folder's own, so a unity batch seldom mixes two parts.
# tests/ builds the offscreen test program; xtests/ a second one, run on a virtual X display;
# THREAD_TESTS names the files of tests/ that the ThreadSanitizer run builds alone.
# SHARDS splits a long offscreen test program into n CTest entries, each running a share of its
# test suites (tools/testmain, dealt by the run times in tests/suite-costs.txt when the folder has
# one), so that CTest spreads it over the cores. COST is the program's usual
# run time under the sanitizers: CTest starts the costliest entries first when it has no timings
# of its own yet (a fresh clone), so a long one does not start last and run alone.
# Includes are written from the repository root: #include "platform/runtime/SysUtils.h".
function(kovar_library name)
  cmake_parse_arguments(ARG "" "SHARDS;COST" "DEPS;PRIVATE_DEPS;SOURCE_DIRS;THREAD_TESTS" ${ARGN})
  kovar_guard_home_of_this_directory()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(dir IN LISTS ARG_SOURCE_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(NOT sources)
    message(STATUS "${name}: no sources yet, skipped")
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  kovar_speed_up(${name} library)
  if(KOVAR_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(test_sources)
      add_executable(${name}_tests ${test_sources})
      target_link_libraries(${name}_tests PRIVATE ${name} GTest::gtest kovar_test_main)
      kovar_speed_up(${name}_tests tests)
      # One CTest test per executable, or per shard: starting a process per case (Qt, fonts,
      # sanitizers) would cost more than the cases themselves. GTEST_BRIEF shows only the failures.
      kovar_add_test_shards(${name} ${name}_tests "${ARG_SHARDS}" "${ARG_COST}")
    endif()
    # THREAD_TESTS: the files of tests/ that put work on more than one thread, built alone as
    # <name>_thread_tests for the ThreadSanitizer run (scripts/test-threads), which then compiles
    # these few files instead of the whole test program. Built only when asked for by name.
    if(ARG_THREAD_TESTS)
      list(TRANSFORM ARG_THREAD_TESTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/tests/)
      add_executable(${name}_thread_tests EXCLUDE_FROM_ALL ${ARG_THREAD_TESTS}
                     ${CMAKE_CURRENT_SOURCE_DIR}/tests/TestedLibraries.cpp)
      target_link_libraries(${name}_thread_tests PRIVATE ${name} GTest::gtest kovar_test_main)
      kovar_speed_up(${name}_thread_tests tests)
    endif()
  endif()
  # tests/startup/ builds a small program that links the library alone and names only its
  # start-up routine, file by file: a registration that only a unity batch or a neighbouring
  # file carried into a program would be missing there.
  if(KOVAR_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/startup)
    file(GLOB startup_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/startup/*.cpp)
    add_executable(${name}_startup_tests ${startup_sources})
    target_link_libraries(${name}_startup_tests PRIVATE ${name} GTest::gtest kovar_test_main)
    target_compile_options(${name}_startup_tests PRIVATE ${KOVAR_TEST_COMPILE_OPTIONS})
    add_test(NAME ${name}_startup COMMAND ${name}_startup_tests WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}_startup PROPERTIES LABELS offscreen ENVIRONMENT "${KOVAR_TEST_ENVIRONMENT}")
  endif()
  if(KOVAR_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/xtests)
    file(GLOB xtest_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/xtests/*.cpp)
    kovar_shared_tested_libraries(xtest_sources xtests)
    if(xtest_sources)
      add_executable(${name}_xtests ${xtest_sources})
      target_link_libraries(${name}_xtests PRIVATE ${name} real_input GTest::gtest kovar_test_main)
      kovar_speed_up(${name}_xtests tests)
      add_test(NAME ${name}_x11 COMMAND ${KOVAR_XVFB_RUN} $<TARGET_FILE:${name}_xtests>
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      # A loop that never ends fails here instead of holding the run for CTest's 1,500 s.
      # Real timers and the X server's event order are what these programs check; alone on
      # the machine they are not starved by the other programs' sanitizer-slowed work.
      set_tests_properties(${name}_x11 PROPERTIES LABELS x11 TIMEOUT 300 RUN_SERIAL TRUE
                           ENVIRONMENT "${KOVAR_X11_TEST_ENVIRONMENT}")
    endif()
  endif()
  if(KOVAR_BENCHMARKS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/benchmarks)
    file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/benchmarks/*.cpp)
    kovar_shared_tested_libraries(bench_sources benchmarks)
    if(bench_sources)
      add_executable(${name}_bench ${bench_sources})
      target_link_libraries(${name}_bench PRIVATE ${name} benchmark::benchmark kovar_bench_main)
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

# kovar_add_test_shards(<name> <program> <shards> <cost>): the offscreen CTest entries of a test
# program, <name> alone or <name>_1 … <name>_<shards>.
function(kovar_add_test_shards name program shards cost)
  if(NOT shards OR shards LESS 2)
    add_test(NAME ${name} COMMAND ${program} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES LABELS offscreen ENVIRONMENT "${KOVAR_TEST_ENVIRONMENT}")
    if(cost)
      set_tests_properties(${name} PROPERTIES COST ${cost})
    endif()
    return()
  endif()
  # The suites' usual run times, when measured (scripts/suite-costs), deal them out evenly.
  set(costs_file ${CMAKE_CURRENT_SOURCE_DIR}/tests/suite-costs.txt)
  set(costs_environment "")
  if(EXISTS ${costs_file})
    set(costs_environment ";KOVAR_SUITE_COSTS=${costs_file}")
  endif()
  foreach(shard RANGE 1 ${shards})
    math(EXPR index "${shard} - 1")
    add_test(NAME ${name}_${shard} COMMAND ${program} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}_${shard} PROPERTIES LABELS offscreen ENVIRONMENT
      "${KOVAR_TEST_ENVIRONMENT};KOVAR_SUITE_SHARDS=${shards};KOVAR_SUITE_SHARD=${index}${costs_environment}")
    if(cost)
      math(EXPR shard_cost "${cost} / ${shards}")
      set_tests_properties(${name}_${shard} PROPERTIES COST ${shard_cost})
    endif()
  endforeach()
endfunction()

# Extra link dependencies of a folder's test executables (helpers such as the offscreen Qt test kit).
function(kovar_test_deps name)
  foreach(program ${name}_tests ${name}_xtests ${name}_thread_tests)
    if(TARGET ${program})
      target_link_libraries(${program} PRIVATE ${ARGN})
    endif()
  endforeach()
endfunction()
