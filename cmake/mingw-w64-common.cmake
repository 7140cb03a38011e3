# Shared part of the mingw-w64 cross toolchains. The including file sets ZV_MINGW_TRIPLE
# (x86_64-w64-mingw32 or i686-w64-mingw32) and CMAKE_SYSTEM_PROCESSOR.
#
# The compilers of the POSIX thread model are used (std::thread and std::mutex need
# them), and the GCC, C++ and winpthread run-times are linked statically, so the DLL
# and programs need only Windows' own DLLs (KERNEL32, WS2_32, msvcrt).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1) # Windows 7 and later

set(CMAKE_C_COMPILER ${ZV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZV_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${ZV_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZV_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")
set(CMAKE_DLLTOOL ${ZV_MINGW_TRIPLE}-dlltool CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${ZV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(_zv_static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_zv_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_zv_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_zv_static_runtime}")

# Programs built here can be run (try_run, tests) through Wine when it is installed.
find_program(ZV_WINE_PROGRAM NAMES wine wine64)
if(ZV_WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZV_WINE_PROGRAM})
endif()
