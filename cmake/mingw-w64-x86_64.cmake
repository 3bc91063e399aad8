# Cross-compiles for 64-bit Windows with MinGW-w64 (POSIX thread model) and runs
# the results under Wine when CMake or CTest needs to execute them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CORVIX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${CORVIX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CORVIX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${CORVIX_MINGW_TRIPLE}-windres)
set(CORVIX_WIDL        ${CORVIX_MINGW_TRIPLE}-widl)

set(CMAKE_FIND_ROOT_PATH /usr/${CORVIX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Every program is started through this wrapper: it picks the project's Wine prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-exec)
