# Cross-builds Kestrava for 32-bit Windows with clang and lld, on the same mingw-w64 headers and
# runtime libraries (GCC's libstdc++ among them) as cmake/mingw-i686.cmake: a second compiler, same code.
#   cmake -S . -B build/clang -DCMAKE_TOOLCHAIN_FILE=cmake/clang-mingw-i686.cmake
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${KESTRAVA_MINGW_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${KESTRAVA_MINGW_TRIPLET})
# The sysroot keeps the host's /usr/include out of the search path.
set(CMAKE_SYSROOT /usr/${KESTRAVA_MINGW_TRIPLET})

# clang does not recognise Debian's "12-posix" folder name as a GCC version, so it finds neither the
# C++ library of the POSIX thread model nor libgcc by itself. Name the newest such folder.
file(GLOB _kvGccDirs LIST_DIRECTORIES true /usr/lib/gcc/${KESTRAVA_MINGW_TRIPLET}/*-posix)
list(SORT _kvGccDirs COMPARE NATURAL ORDER DESCENDING)
list(GET _kvGccDirs 0 KESTRAVA_MINGW_GCC_DIR)
set(_kvCxxInclude ${KESTRAVA_MINGW_GCC_DIR}/include/c++)
# -femulated-tls matches GCC's thread-local variables inside libstdc++ (std::call_once uses them).
string(JOIN " " CMAKE_CXX_FLAGS_INIT -femulated-tls
  -stdlib++-isystem ${_kvCxxInclude}
  -stdlib++-isystem ${_kvCxxInclude}/${KESTRAVA_MINGW_TRIPLET}
  -stdlib++-isystem ${_kvCxxInclude}/backward)
# -pthread puts winpthread after libstdc++, which the POSIX thread model's library needs; GCC's -posix
# driver does the same by itself. -B makes the link take GCC's crtbegin.o and crtend.o, which register
# the DWARF unwind tables: with the sysroot's own pair every thrown exception ends in abort().
string(JOIN " " CMAKE_EXE_LINKER_FLAGS_INIT -fuse-ld=lld -static -pthread
  -L${KESTRAVA_MINGW_GCC_DIR} -B${KESTRAVA_MINGW_GCC_DIR})
