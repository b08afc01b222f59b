# SQLite for Kestrava: defines the target `sqlite3` (include directory PUBLIC) for the rest of the
# build to link.
#
# Where the sources come from, first match wins:
#   1. KESTRAVA_SQLITE_DIR, when it names a folder holding sqlite3.c and sqlite3.h;
#   2. on Windows hosts or with MSVC, a system SQLite found by find_package(SQLite3) (vcpkg, MSYS2);
#   3. otherwise scripts/fetch-sqlite.sh builds the amalgamation from Debian's source package into
#      ${CMAKE_BINARY_DIR}/third_party/sqlite, once per build tree.
# The amalgamation is compiled once, as a static library.

set(KESTRAVA_SQLITE_DIR "" CACHE PATH "Folder with sqlite3.c and sqlite3.h; empty to fetch them into the build tree")

get_property(_kvSqliteLanguages GLOBAL PROPERTY ENABLED_LANGUAGES)
if(NOT "C" IN_LIST _kvSqliteLanguages)
    enable_language(C)
endif()

set(_kvSqliteDir "")
if(KESTRAVA_SQLITE_DIR)
    if(EXISTS "${KESTRAVA_SQLITE_DIR}/sqlite3.c" AND EXISTS "${KESTRAVA_SQLITE_DIR}/sqlite3.h")
        set(_kvSqliteDir "${KESTRAVA_SQLITE_DIR}")
    else()
        message(FATAL_ERROR "KESTRAVA_SQLITE_DIR=${KESTRAVA_SQLITE_DIR} has no sqlite3.c and sqlite3.h")
    endif()
endif()

if(NOT _kvSqliteDir AND (CMAKE_HOST_WIN32 OR MSVC))
    find_package(SQLite3 QUIET)
    if(SQLite3_FOUND)
        add_library(sqlite3 INTERFACE)
        target_link_libraries(sqlite3 INTERFACE SQLite::SQLite3)
        message(STATUS "SQLite ${SQLite3_VERSION} (system library ${SQLite3_LIBRARIES})")
        return()
    endif()
endif()

if(NOT _kvSqliteDir)
    set(_kvSqliteDir "${CMAKE_BINARY_DIR}/third_party/sqlite")
    if(NOT EXISTS "${_kvSqliteDir}/sqlite3.c" OR NOT EXISTS "${_kvSqliteDir}/sqlite3.h")
        if(CMAKE_HOST_WIN32)
            message(FATAL_ERROR "No SQLite found: install one (vcpkg or MSYS2) or set KESTRAVA_SQLITE_DIR "
                                "to a folder with the amalgamation (sqlite3.c, sqlite3.h)")
        endif()
        message(STATUS "Fetching SQLite into ${_kvSqliteDir}")
        execute_process(
            COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/../scripts/fetch-sqlite.sh" "${_kvSqliteDir}"
            RESULT_VARIABLE _kvSqliteResult)
        if(NOT _kvSqliteResult EQUAL 0 OR NOT EXISTS "${_kvSqliteDir}/sqlite3.c")
            message(FATAL_ERROR "scripts/fetch-sqlite.sh failed (${_kvSqliteResult})")
        endif()
    endif()
endif()

file(STRINGS "${_kvSqliteDir}/sqlite3.h" _kvSqliteVersionLine REGEX "^#define SQLITE_VERSION[ \t]+\"")
string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" KESTRAVA_SQLITE_VERSION "${_kvSqliteVersionLine}")
message(STATUS "SQLite ${KESTRAVA_SQLITE_VERSION} (amalgamation in ${_kvSqliteDir})")

add_library(sqlite3 STATIC "${_kvSqliteDir}/sqlite3.c")
target_include_directories(sqlite3 SYSTEM PUBLIC "${_kvSqliteDir}")
# The default thread-safe build stays; extensions are never loaded, and double-quoted strings are
# identifiers only, so a misspelt column name is an error instead of a string.
#
# Pages are read and written at a position set with SetFilePointer rather than one given in an
# OVERLAPPED: under Wine a ReadFile or WriteFile with an OVERLAPPED costs a round trip to the Wine
# server on top of the transfer itself (about 0.1 ms, measured), and a favorite is some 130 pages
# of 64 KB each way. A connection's handle is only used under the connection's own lock, so its file
# position cannot be moved by anything between the seek and the transfer. What reaches the file, and
# when, stays the same.
target_compile_definitions(sqlite3 PRIVATE SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0 SQLITE_DIRECT_OVERFLOW_READ
    SQLITE_WIN32_NO_OVERLAPPED)
if(MSVC)
    target_compile_options(sqlite3 PRIVATE /W0)
else()
    # Always optimised: an unoptimised sqlite3.c is several times slower and barely debuggable anyway.
    target_compile_options(sqlite3 PRIVATE -O2 -w)
endif()
if(NOT WIN32)
    find_package(Threads REQUIRED)
    target_link_libraries(sqlite3 PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
endif()
