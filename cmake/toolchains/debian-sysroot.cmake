# The common part of the cross toolchain files beside this one: Debian's cross compilers, and
# the target's headers and libraries from a Debian sysroot (scripts/cross-test unpacks one).
# The including file sets SETTINGSWRAPPER_TARGET_TRIPLET (the compilers' prefix) and
# SETTINGSWRAPPER_TARGET_MULTIARCH (Debian's library folder for the architecture).
#
# The sysroot comes from -DSETTINGSWRAPPER_SYSROOT=<dir> or the environment variable of the
# same name.

set(CMAKE_SYSTEM_NAME Linux)

if(NOT SETTINGSWRAPPER_SYSROOT AND DEFINED ENV{SETTINGSWRAPPER_SYSROOT})
    set(SETTINGSWRAPPER_SYSROOT "$ENV{SETTINGSWRAPPER_SYSROOT}")
endif()
if(NOT IS_DIRECTORY "${SETTINGSWRAPPER_SYSROOT}/usr/lib/${SETTINGSWRAPPER_TARGET_MULTIARCH}")
    message(FATAL_ERROR "SETTINGSWRAPPER_SYSROOT must name a Debian sysroot for "
        "${SETTINGSWRAPPER_TARGET_MULTIARCH} (scripts/cross-test makes one); got "
        "'${SETTINGSWRAPPER_SYSROOT}'")
endif()
# try_compile projects read the toolchain file again and need the sysroot too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SETTINGSWRAPPER_SYSROOT)

set(CMAKE_C_COMPILER ${SETTINGSWRAPPER_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${SETTINGSWRAPPER_TARGET_TRIPLET}-g++)
set(CMAKE_SYSROOT "${SETTINGSWRAPPER_SYSROOT}")
set(CMAKE_LIBRARY_ARCHITECTURE ${SETTINGSWRAPPER_TARGET_MULTIARCH})

# Packages, headers and libraries from the sysroot only; programs (nm, the emulator) from the
# host. Qt5CoreConfig.cmake checks that moc, rcc and qmake exist beside Qt Core: the sysroot
# holds the target's copies, which are never run. moc runs as the host's (its output is the
# same for every target): the top-level CMakeLists.txt points Qt's moc target at this one.
set(SETTINGSWRAPPER_HOST_MOC /usr/lib/qt5/bin/moc)
set(CMAKE_FIND_ROOT_PATH "${SETTINGSWRAPPER_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
