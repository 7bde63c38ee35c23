# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (posix threads,
# so std::thread and std::mutex work) and runs what it builds under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RAVKIT_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RAVKIT_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RAVKIT_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${RAVKIT_MINGW}-windres)
set(CMAKE_AR ${RAVKIT_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${RAVKIT_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries built for Windows live in prefixes listed in
# RAVKIT_WINDOWS_PREFIXES (a ;-list, or the environment variable of that
# name) beside MinGW's own sysroot; nothing of the build machine's own
# libraries may leak in.
if(NOT RAVKIT_WINDOWS_PREFIXES)
  set(RAVKIT_WINDOWS_PREFIXES $ENV{RAVKIT_WINDOWS_PREFIXES})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RAVKIT_WINDOWS_PREFIXES)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${RAVKIT_MINGW} ${RAVKIT_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(RAVKIT_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(RAVKIT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RAVKIT_WINE})
endif()
