# 64-bit big-endian Linux (s390x): long and pointers of 64 bits (LP64), most significant byte
# first in memory. Test programs run under qemu user-mode emulation, with the sysroot as the
# root for the target's dynamic loader and libraries.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(SETTINGSWRAPPER_TARGET_TRIPLET s390x-linux-gnu)
set(SETTINGSWRAPPER_TARGET_MULTIARCH s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-sysroot.cmake)

# The data model and byte order that the tests check they ran on.
set(SETTINGSWRAPPER_EXPECTED_DATA_MODEL LP64)
set(SETTINGSWRAPPER_EXPECTED_BYTE_ORDER big-endian)

set(CMAKE_CROSSCOMPILING_EMULATOR "qemu-s390x-static;-L;${CMAKE_SYSROOT}")

# Lets Qt start processes under qemu-user (see qemu-no-pidfd.cpp; scripts/cross-test builds it).
set(SETTINGSWRAPPER_QEMU_PRELOAD "${CMAKE_SYSROOT}/usr/local/lib/settingswrapper/qemu-no-pidfd.so")
if(EXISTS "${SETTINGSWRAPPER_QEMU_PRELOAD}")
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -E "LD_PRELOAD=${SETTINGSWRAPPER_QEMU_PRELOAD}")
endif()
