# 32-bit Windows (i686-w64-mingw32), the library's own target: Debian's MinGW-w64 cross
# compilers in their POSIX-threads variant (std::thread and std::mutex need it before GCC 13),
# and Qt 5 Core and GoogleTest built for the target into one prefix, which stands in for the
# sysroot of the Linux cross builds (scripts/windows-test builds it). ILP32, little-endian,
# floating-point results returned on the x87 stack.
#
# The prefix comes from -DSETTINGSWRAPPER_SYSROOT=<dir> or the environment variable of the same
# name. Test programs run through the command in SETTINGSWRAPPER_WINDOWS_RUNNER (a list, from
# -D or the environment; scripts/windows-test gives one that runs them under 32-bit wine).
# Nothing is run while building: the tests are listed when ctest runs.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

foreach(variable SETTINGSWRAPPER_SYSROOT SETTINGSWRAPPER_WINDOWS_RUNNER)
    if(NOT ${variable} AND DEFINED ENV{${variable}})
        set(${variable} "$ENV{${variable}}")
    endif()
endforeach()
if(NOT EXISTS "${SETTINGSWRAPPER_SYSROOT}/lib/cmake/Qt5Core/Qt5CoreConfig.cmake")
    message(FATAL_ERROR "SETTINGSWRAPPER_SYSROOT must name a prefix holding Qt 5 Core "
        "built for i686-w64-mingw32 (scripts/windows-test builds one); got "
        "'${SETTINGSWRAPPER_SYSROOT}'")
endif()
# try_compile projects read this file again and need the same values.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES
    SETTINGSWRAPPER_SYSROOT SETTINGSWRAPPER_WINDOWS_RUNNER)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

# Packages, headers and libraries from the prefix and the MinGW-w64 headers; programs (the
# export-table reader, Qt's moc) from the host.
set(CMAKE_FIND_ROOT_PATH "${SETTINGSWRAPPER_SYSROOT}" /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_OBJDUMP i686-w64-mingw32-objdump)

# The data model and byte order that the tests check they ran on.
set(SETTINGSWRAPPER_EXPECTED_DATA_MODEL ILP32)
set(SETTINGSWRAPPER_EXPECTED_BYTE_ORDER little-endian)

if(SETTINGSWRAPPER_WINDOWS_RUNNER)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${SETTINGSWRAPPER_WINDOWS_RUNNER}")
endif()
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
