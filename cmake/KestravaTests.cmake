# Registers Kestrava's tests with CTest.
#
#   kestrava_add_gtest(TARGET [TIMEOUT seconds])
#       Every test of the GoogleTest executable TARGET becomes its own CTest test. The list is read at
#       ctest time by running the executable (under Wine when cross-building), not at build time, so
#       building needs no display.
#   kestrava_add_e2e_test(NAME SCRIPT [TIMEOUT seconds] [ENVIRONMENT VAR=value...])
#       Runs `python3 SCRIPT` as the test e2e.NAME with KV_EXE, KV_TESTS_EXE, KV_BUILD_DIR,
#       KV_SOURCE_DIR, KV_TEST_NAME, KV_WINE and KV_WININFO_EXE set (see tests/e2e/kvtest.py).
#
# Both kinds use Wine and the shared display (clipboard, global hotkeys, keyboard focus), so they all
# hold the resource lock "kestrava_display": CTest never runs two of them at once, whatever -j says.
# Run them inside scripts/with-test-env.sh, which provides the display and the Wine prefix.
include_guard(GLOBAL)
include(GoogleTest)

set(KESTRAVA_TEST_LOCK kestrava_display)
set(KESTRAVA_APP_TARGET kestrava CACHE STRING "Executable target the end-to-end tests drive")
set(KESTRAVA_GTEST_TIMEOUT 60 CACHE STRING "Default time limit in seconds for one GoogleTest case")
set(KESTRAVA_E2E_TIMEOUT 120 CACHE STRING "Default time limit in seconds for one end-to-end script")

find_program(KESTRAVA_PYTHON3 NAMES python3 HINTS /usr/bin REQUIRED)

function(kestrava_add_gtest TARGET)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TIMEOUT" "")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${KESTRAVA_GTEST_TIMEOUT})
  endif()
  # Tests that write files get a folder of their own, away from the build outputs.
  set(work_dir "${CMAKE_BINARY_DIR}/gtest-work")
  file(MAKE_DIRECTORY "${work_dir}")
  # CMake's discovery turns the \r\n of Wine's console output into \n before parsing (checked with
  # CMake 3.25), and runs the executable through the target's CROSSCOMPILING_EMULATOR.
  gtest_discover_tests(${TARGET}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY "${work_dir}"
    PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      RESOURCE_LOCK ${KESTRAVA_TEST_LOCK}
      LABELS gtest
      ENVIRONMENT "KV_BUILD_DIR=${CMAKE_BINARY_DIR}"
  )
endfunction()

get_filename_component(KESTRAVA_E2E_DIR "${CMAKE_CURRENT_LIST_DIR}/../tests/e2e" ABSOLUTE)

# Lists Win32 windows with their class names for the end-to-end tests (the X side only sees the
# executable's name). Built with everything else so the tests need no compiler.
function(_kestrava_add_wininfo)
  if(NOT TARGET kestrava-wininfo)
    add_executable(kestrava-wininfo "${KESTRAVA_E2E_DIR}/wininfo.cpp")
    set_target_properties(kestrava-wininfo PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/e2e-tools"
      CXX_STANDARD 17)
  endif()
endfunction()

function(kestrava_add_e2e_test NAME SCRIPT)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "TIMEOUT" "ENVIRONMENT")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${KESTRAVA_E2E_TIMEOUT})
  endif()
  _kestrava_add_wininfo()
  get_filename_component(script "${SCRIPT}" ABSOLUTE)
  set(kvtest_dir "${KESTRAVA_E2E_DIR}")
  if(TARGET kestrava-tests)
    set(tests_exe "$<TARGET_FILE:kestrava-tests>")
  else()
    set(tests_exe "${CMAKE_BINARY_DIR}/kestrava-tests.exe")
  endif()
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(wine "${CMAKE_CROSSCOMPILING_EMULATOR}")
  else()
    set(wine "")
  endif()
  add_test(NAME e2e.${NAME}
    COMMAND "${KESTRAVA_PYTHON3}" -u "${script}"
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
  set(env
    "KV_EXE=$<TARGET_FILE:${KESTRAVA_APP_TARGET}>"
    "KV_TESTS_EXE=${tests_exe}"
    "KV_BUILD_DIR=${CMAKE_BINARY_DIR}"
    "KV_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "KV_TEST_NAME=${NAME}"
    "KV_WINE=${wine}"
    "KV_WININFO_EXE=$<TARGET_FILE:kestrava-wininfo>"
    "PYTHONPATH=${kvtest_dir}"
    "PYTHONDONTWRITEBYTECODE=1"
    ${ARG_ENVIRONMENT})
  set_tests_properties(e2e.${NAME} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    RESOURCE_LOCK ${KESTRAVA_TEST_LOCK}
    LABELS e2e
    ENVIRONMENT "${env}")
endfunction()
