# Cross-builds the Windows programs with Debian's mingw-w64 compilers. The
# -posix variant is needed for std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DREVLIN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DREVLIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DREVLIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DREVLIN_MINGW_TRIPLE}-windres)

# Libraries and headers come from the mingw tree only, never from the host's
# /usr/include (header-only libraries are brought in one folder at a time).
set(CMAKE_FIND_ROOT_PATH /usr/${DREVLIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program runs on a bare Windows: the C++ runtime, libgcc and
# winpthreads are linked in, so no DLL has to sit beside the .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs and code run at build time go through Wine.
if(EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
endif()
