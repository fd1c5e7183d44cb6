# Sanitizer builds: SETTINGSWRAPPER_SANITIZE holds a comma-separated list for -fsanitize=
# (for example "address,undefined" or "thread"). Every target of the project is built and
# linked with it, so the libraries and the tests are checked alike. Any finding aborts the
# program: a sanitizer report is a failing test, never a warning in a log.

# Shared libraries are linked with --no-undefined, except where the sanitizer runtime comes
# with the executable (Clang links it statically into programs, not into libraries).
set(SETTINGSWRAPPER_NO_UNDEFINED ON)
if(SETTINGSWRAPPER_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(SETTINGSWRAPPER_NO_UNDEFINED OFF)
endif()

# Flags that a consumer of this build (the installed-package test) needs as well.
set(SETTINGSWRAPPER_SANITIZE_FLAGS "")
if(SETTINGSWRAPPER_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        message(FATAL_ERROR "SETTINGSWRAPPER_SANITIZE needs GCC or Clang")
    endif()
    set(SETTINGSWRAPPER_SANITIZE_FLAGS
        -fsanitize=${SETTINGSWRAPPER_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${SETTINGSWRAPPER_SANITIZE_FLAGS})
    add_link_options(${SETTINGSWRAPPER_SANITIZE_FLAGS})
endif()
