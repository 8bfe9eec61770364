# Cross-builds the Qt-free station, its tests and footctl as 64-bit Windows programs with Debian's
# mingw-w64 compilers (g++-mingw-w64-x86-64-posix). The posix thread model is the one whose C++
# runtime has std::thread, std::jthread and std::mutex; the win32 model lacks them in GCC 12.
#
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64.cmake \
#     -DFOOTSTATION_APP=OFF -DFOOTSTATION_MEDIA=OFF -DFOOTSTATION_BENCH=OFF -DFOOTSTATION_FUZZ=OFF
#
# (or `cmake --preset windows-mingw-cross`; scripts/test-windows.sh builds and runs it under Wine).
# The target's own libraries come from the mingw-w64 sysroot only; the few header-only or
# source-built Linux packages the station needs are offered by cmake/cross_dependencies.cmake.

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-compilers.cmake)

# Look for the target's headers, libraries and packages in the mingw-w64 sysroot alone, never in
# the build machine's /usr; build tools (python3, ninja) still come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${FOOTSTATION_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static linking puts libstdc++, libgcc and winpthreads into each .exe, so the programs run under
# Wine or on a Windows PC without DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Lets ctest and gtest run the .exe files on Linux. WINEPREFIX and WINEDEBUG come from the
# environment (scripts/test-windows.sh keeps the prefix in the build folder).
find_program(FOOTSTATION_WINE NAMES wine)
if(FOOTSTATION_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FOOTSTATION_WINE})
endif()
