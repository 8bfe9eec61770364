# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads) against a Windows kit
# that scripts/windows-kit.sh builds: Qt 6 for Windows, FFmpeg, x264 and libjpeg-turbo as DLLs.
# scripts/windows-kit.sh builds the kit's Qt with a copy of this file; the application's preset
# (windows-app-cross) uses it with the kit's folder in FOOTSTATION_WINDOWS_KIT (cache variable or
# environment). Unlike cmake/mingw-w64.cmake (the Qt-free core, linked statically) programs built
# with this file load the mingw runtime as DLLs, as Qt's own DLLs do.

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-compilers.cmake)

if(NOT FOOTSTATION_WINDOWS_KIT AND DEFINED ENV{FOOTSTATION_WINDOWS_KIT})
  set(FOOTSTATION_WINDOWS_KIT $ENV{FOOTSTATION_WINDOWS_KIT})
endif()
# The trial report's libraries (cairo, pixman, libpng, zlib), built beside the kit by
# scripts/windows-report-libs.sh: their folder in FOOTSTATION_WINDOWS_REPORT_LIBS (cache variable or
# environment); without it the report is left out.
if(NOT FOOTSTATION_WINDOWS_REPORT_LIBS AND DEFINED ENV{FOOTSTATION_WINDOWS_REPORT_LIBS})
  set(FOOTSTATION_WINDOWS_REPORT_LIBS $ENV{FOOTSTATION_WINDOWS_REPORT_LIBS})
endif()
# try_compile projects see the kit too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FOOTSTATION_WINDOWS_KIT FOOTSTATION_WINDOWS_REPORT_LIBS)

# The target's headers, libraries and packages come from the mingw-w64 sysroot and the kit alone,
# never from the build machine's /usr; build tools (python3, ninja, Qt's host tools) do.
set(CMAKE_FIND_ROOT_PATH /usr/${FOOTSTATION_MINGW_TRIPLE} ${FOOTSTATION_WINDOWS_KIT} ${FOOTSTATION_WINDOWS_REPORT_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the kit's .pc files (FFmpeg, x264, libjpeg-turbo) and the report libraries'
# (cairo), never the machine's.
if(FOOTSTATION_WINDOWS_KIT)
  set(pc_dirs ${FOOTSTATION_WINDOWS_KIT}/lib/pkgconfig)
  if(FOOTSTATION_WINDOWS_REPORT_LIBS)
    list(APPEND pc_dirs ${FOOTSTATION_WINDOWS_REPORT_LIBS}/lib/pkgconfig)
  endif()
  string(REPLACE ";" ":" pc_dirs "${pc_dirs}")
  set(ENV{PKG_CONFIG_LIBDIR} "${pc_dirs}")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
