# Settings shared by every target of the project.

add_library(corvix_options INTERFACE)
target_compile_definitions(corvix_options INTERFACE
  UNICODE _UNICODE _WIN32_WINNT=0x0A00 WINVER=0x0A00 NTDDI_VERSION=0x0A000000 NOMINMAX)
target_compile_options(corvix_options INTERFACE -Wall -Wextra -Wno-unknown-pragmas)
target_include_directories(corvix_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
# No MinGW runtime DLLs to ship.
target_link_options(corvix_options INTERFACE -static -static-libgcc -static-libstdc++)

# One precompiled header (windows.h, COM, MSXML, the standard library) built once
# and reused by every target.
add_library(corvix_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(corvix_pch PUBLIC corvix_options)
target_precompile_headers(corvix_pch PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/Precompiled.h)

function(corvix_use_pch target)
  target_precompile_headers(${target} REUSE_FROM corvix_pch)
endfunction()

# corvix_library(name SOURCES... [LIBS ...])
function(corvix_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC corvix_options ${ARG_LIBS})
  corvix_use_pch(${name})
endfunction()

# corvix_test(folder SOURCES... [LIBS ...]): one GoogleTest program per source folder.
function(corvix_test folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(exe test_${folder})
  add_executable(${exe} ${ARG_SOURCES})
  target_link_libraries(${exe} PRIVATE corvix_test_main ${ARG_LIBS})
  corvix_use_pch(${exe})
  add_test(NAME ${folder} COMMAND ${exe} --gtest_brief=1
           WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  # A wait that never ends fails the run instead of holding it.
  set_tests_properties(${folder} PROPERTIES TIMEOUT 600)
endfunction()

# corvix_bench(name SOURCES... [LIBS ...])
function(corvix_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE corvix_bench_harness ${ARG_LIBS})
  corvix_use_pch(bench_${name})
endfunction()
