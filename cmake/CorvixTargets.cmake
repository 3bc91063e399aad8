# Settings shared by every target of the project.

add_library(corvix_options INTERFACE)
target_compile_definitions(corvix_options INTERFACE
  UNICODE _UNICODE _WIN32_WINNT=0x0A00 WINVER=0x0A00 NTDDI_VERSION=0x0A000000 NOMINMAX)
target_compile_options(corvix_options INTERFACE -Wall -Wextra -Wno-unknown-pragmas)
target_include_directories(corvix_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
# No MinGW runtime DLLs to ship.
target_link_options(corvix_options INTERFACE -static -static-libgcc -static-libstdc++)

# Every target reads the same common headers first (windows.h, COM, MSXML, the
# standard library). They are not precompiled: a precompiled header's bytes differ
# from one build to the next, so every object made with it would miss the compiler
# cache in another clone; batches of sources per unit keep the cost of reading them low.
# Those headers (some 200,000 lines) and a batch read more lines than GCC tracks
# columns for by default; past that point it would stop checking indentation and
# say so in a note, hence -flarge-source-files.
function(corvix_use_common_headers target)
  target_compile_options(${target} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/src/platform/Precompiled.h>"
    "$<$<COMPILE_LANGUAGE:CXX>:-flarge-source-files>")
endfunction()

# corvix_library(name SOURCES... [LIBS ...])
function(corvix_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC corvix_options ${ARG_LIBS})
  corvix_use_common_headers(${name})
endfunction()

# corvix_test(folder [SHARDS n] [SUITES_APART suite...] SOURCES... [LIBS ...]): one
# GoogleTest program per source folder. A long program runs as n CTest tests, each
# a GoogleTest shard of it, so CTest spreads it over the cores; a suite apart (one
# long test can outweigh a shard) runs as a CTest test of its own,
# <folder>_<suite>, and in no shard. CORVIX_TESTS_<folder> (in the caller's scope)
# names its CTest tests, for the properties the caller adds.
function(corvix_test folder)
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;LIBS;SUITES_APART" ${ARGN})
  set(exe test_${folder})
  add_executable(${exe} ${ARG_SOURCES})
  target_link_libraries(${exe} PRIVATE corvix_test_main ${ARG_LIBS})
  corvix_use_common_headers(${exe})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(names)
  set(apart)
  foreach(suite ${ARG_SUITES_APART})
    set(name ${folder}_${suite})
    add_test(NAME ${name} COMMAND ${exe} --gtest_brief=1 --gtest_filter=${suite}.*
             WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
    list(APPEND names ${name})
    list(APPEND apart ${suite}.*)
  endforeach()
  set(filter)
  if(apart)
    list(JOIN apart ":" apart)
    set(filter --gtest_filter=-${apart})
  endif()
  foreach(shard RANGE 1 ${ARG_SHARDS})
    if(ARG_SHARDS EQUAL 1)
      set(name ${folder})
    else()
      set(name ${folder}_${shard}of${ARG_SHARDS})
    endif()
    add_test(NAME ${name} COMMAND ${exe} --gtest_brief=1 ${filter} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    math(EXPR index "${shard} - 1")
    # A wait that never ends fails the run instead of holding it; the bound holds
    # on a slow, loaded machine.
    set_tests_properties(${name} PROPERTIES TIMEOUT 600
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
    list(APPEND names ${name})
  endforeach()
  set(CORVIX_TESTS_${folder} ${names} PARENT_SCOPE)
endfunction()

# corvix_bench(name SOURCES... [LIBS ...])
function(corvix_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE corvix_bench_harness ${ARG_LIBS})
  corvix_use_common_headers(bench_${name})
endfunction()
