# Cross-builds Kestrava for 32-bit Windows with mingw-w64 (i686, POSIX thread model) on Linux.
#   cmake -S . -B build -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
# Test and helper executables built with it run under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(KESTRAVA_MINGW_TRIPLET i686-w64-mingw32)

# The -posix variants: the win32 thread model has no std::mutex / std::thread, which GoogleTest needs.
set(CMAKE_C_COMPILER ${KESTRAVA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTRAVA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTRAVA_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KESTRAVA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without -static every exe needs libstdc++-6.dll, libgcc_s_dw2-1.dll and libwinpthread-1.dll beside
# it, and under a quiet WINEDEBUG a missing DLL only shows as exit code 53.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(KESTRAVA_WINE NAMES wine wine-stable)
  if(KESTRAVA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${KESTRAVA_WINE}")
  endif()
endif()
