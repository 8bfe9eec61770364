# The target and compilers of every Windows cross build: 64-bit Windows with Debian's mingw-w64
# compilers (g++-mingw-w64-x86-64-posix). The posix thread model is the one whose C++ runtime has
# std::thread, std::jthread and std::mutex; the win32 model lacks them in GCC 12.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FOOTSTATION_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FOOTSTATION_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FOOTSTATION_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${FOOTSTATION_MINGW_TRIPLE}-windres)
