# What a cross build (cmake/mingw-w64.cmake) needs besides the target's sysroot. The build
# machine's packages are Linux builds, so each is offered to the target in a form it can use:
#
# | dependency | Debian package            | offered to the target as                                  |
# |------------|---------------------------|-----------------------------------------------------------|
# | GLM        | libglm-dev (headers only) | glm::glm: a folder in the build tree that holds only a     |
# |            |                           | link to the glm/ header folder, never all of /usr/include |
# | simdjson   | source package simdjson   | simdjson::simdjson: its single-file form (simdjson.cpp and |
# |            |                           | simdjson.h) compiled for the target as a static library   |
# | FFTW       | source package fftw3      | footstation_fftw3: FFTW's own CMake build, double         |
# |            |                           | precision, static, without its tests                      |
# | GoogleTest | googletest (sources)      | GTest::gtest, GTest::gtest_main (and gmock) built from    |
# |            |                           | the sources, only when a test links them                  |
#
# scripts/test-windows.sh fetches the simdjson and fftw3 source packages into the build folder and
# passes simdjson's single-file folder as FOOTSTATION_SIMDJSON_SOURCE_DIR and FFTW's source tree as
# FOOTSTATION_FFTW_SOURCE_DIR.

set(FOOTSTATION_GLM_HEADERS /usr/include/glm CACHE PATH "The glm/ header folder of libglm-dev")
set(FOOTSTATION_SIMDJSON_SOURCE_DIR "" CACHE PATH
  "A folder with simdjson.cpp and simdjson.h (singleheader/ of the simdjson source package)")
set(FOOTSTATION_FFTW_SOURCE_DIR "" CACHE PATH "FFTW's source tree (the fftw3 source package)")
set(FOOTSTATION_SQLITE_SOURCE_DIR "" CACHE PATH
  "A folder with SQLite's sqlite3.c and sqlite3.h (made from the sqlite3 source package); without it the catalogue is left out")
set(FOOTSTATION_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian's googletest)")

if(NOT TARGET glm::glm)
  if(NOT EXISTS ${FOOTSTATION_GLM_HEADERS}/vec2.hpp)
    message(FATAL_ERROR "GLM headers not found in ${FOOTSTATION_GLM_HEADERS} (Debian: libglm-dev)")
  endif()
  set(glm_include ${CMAKE_BINARY_DIR}/target-include/glm)
  file(MAKE_DIRECTORY ${glm_include})
  file(CREATE_LINK ${FOOTSTATION_GLM_HEADERS} ${glm_include}/glm SYMBOLIC)
  add_library(glm::glm INTERFACE IMPORTED)
  set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${glm_include})
endif()

if(NOT TARGET simdjson::simdjson)
  if(NOT FOOTSTATION_SIMDJSON_SOURCE_DIR)
    message(FATAL_ERROR "The data file reader needs simdjson built for the target: set "
      "FOOTSTATION_SIMDJSON_SOURCE_DIR (scripts/test-windows.sh fetches the source and sets it)")
  endif()
  set(simdjson_source ${FOOTSTATION_SIMDJSON_SOURCE_DIR}/simdjson.cpp)
  if(NOT EXISTS ${simdjson_source} OR NOT EXISTS ${FOOTSTATION_SIMDJSON_SOURCE_DIR}/simdjson.h)
    message(FATAL_ERROR "FOOTSTATION_SIMDJSON_SOURCE_DIR=${FOOTSTATION_SIMDJSON_SOURCE_DIR} holds no simdjson.cpp and simdjson.h")
  endif()
  add_library(footstation_simdjson STATIC ${simdjson_source})
  # Third-party code: its own warnings are not ours to fix, and its headers are system headers to us.
  target_include_directories(footstation_simdjson SYSTEM PUBLIC ${FOOTSTATION_SIMDJSON_SOURCE_DIR})
  target_compile_options(footstation_simdjson PRIVATE -w)
  add_library(simdjson::simdjson ALIAS footstation_simdjson)
endif()

if(NOT TARGET SQLite::SQLite3 AND FOOTSTATION_SQLITE_SOURCE_DIR)
  if(NOT EXISTS ${FOOTSTATION_SQLITE_SOURCE_DIR}/sqlite3.c OR NOT EXISTS ${FOOTSTATION_SQLITE_SOURCE_DIR}/sqlite3.h)
    message(FATAL_ERROR "FOOTSTATION_SQLITE_SOURCE_DIR=${FOOTSTATION_SQLITE_SOURCE_DIR} holds no sqlite3.c and sqlite3.h")
  endif()
  enable_language(C)
  add_library(footstation_sqlite3 STATIC ${FOOTSTATION_SQLITE_SOURCE_DIR}/sqlite3.c)
  target_include_directories(footstation_sqlite3 SYSTEM PUBLIC ${FOOTSTATION_SQLITE_SOURCE_DIR})
  target_compile_definitions(footstation_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
  target_compile_options(footstation_sqlite3 PRIVATE -w)
  add_library(SQLite::SQLite3 ALIAS footstation_sqlite3)
endif()

if(NOT TARGET footstation_fftw3)
  if(NOT EXISTS ${FOOTSTATION_FFTW_SOURCE_DIR}/CMakeLists.txt OR NOT EXISTS ${FOOTSTATION_FFTW_SOURCE_DIR}/api/fftw3.h)
    message(FATAL_ERROR "The sway spectrum needs FFTW built for the target: set FOOTSTATION_FFTW_SOURCE_DIR to "
      "the fftw3 source package's tree (scripts/test-windows.sh fetches it and sets it)")
  endif()
  # FFTW declares BUILD_SHARED_LIBS as an option (default ON) under an old policy that would drop
  # this variable: with CMP0077 the option leaves it alone, so FFTW is linked in statically.
  set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
  set(BUILD_SHARED_LIBS OFF)
  # FFTW's CMakeLists asks for an old CMake, whose option() would drop the line above and build a
  # DLL that the programs then miss at run time: the newer behaviour keeps our static choice.
  set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
  set(BUILD_TESTS OFF CACHE BOOL "" FORCE)
  set(ENABLE_THREADS OFF CACHE BOOL "" FORCE)
  set(ENABLE_OPENMP OFF CACHE BOOL "" FORCE)
  set(DISABLE_FORTRAN ON CACHE BOOL "" FORCE)
  add_subdirectory(${FOOTSTATION_FFTW_SOURCE_DIR} ${CMAKE_BINARY_DIR}/fftw3 EXCLUDE_FROM_ALL SYSTEM)
  # Third-party code: its own warnings are not ours to fix.
  target_compile_options(fftw3 PRIVATE -w)
  add_library(footstation_fftw3 INTERFACE)
  target_include_directories(footstation_fftw3 SYSTEM INTERFACE ${FOOTSTATION_FFTW_SOURCE_DIR}/api)
  target_link_libraries(footstation_fftw3 INTERFACE fftw3)
endif()

if(FOOTSTATION_TESTS AND NOT TARGET GTest::gtest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${FOOTSTATION_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
