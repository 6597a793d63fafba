# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers. The -posix
# ones: std::thread and std::mutex need the winpthreads model.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CALM_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CALM_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CALM_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CALM_MINGW_TRIPLE}-windres)

# Headers and libraries only from the Windows side; programs from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${CALM_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
