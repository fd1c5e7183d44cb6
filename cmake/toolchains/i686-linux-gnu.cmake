# 32-bit x86 Linux: int, long and pointers of 32 bits (ILP32), the data model of the 32-bit
# Windows target, and floating-point results returned on the x87 stack as there.
# Test programs run natively through the sysroot's own dynamic loader and libraries.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(SETTINGSWRAPPER_TARGET_TRIPLET i686-linux-gnu)
set(SETTINGSWRAPPER_TARGET_MULTIARCH i386-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-sysroot.cmake)

# The data model and byte order that the tests check they ran on.
set(SETTINGSWRAPPER_EXPECTED_DATA_MODEL ILP32)
set(SETTINGSWRAPPER_EXPECTED_BYTE_ORDER little-endian)

# --inhibit-cache: the host's ld.so.cache lists the host's libraries, not the target's.
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_SYSROOT}/lib/ld-linux.so.2;--inhibit-cache;--library-path;${CMAKE_SYSROOT}/lib/${SETTINGSWRAPPER_TARGET_MULTIARCH}:${CMAKE_SYSROOT}/usr/lib/${SETTINGSWRAPPER_TARGET_MULTIARCH}")
