# What is installed as a whole: the CMake package of the three libraries and settingsctl, and,
# for a top-level build, the Debian package of everything installed (`cpack` in the build
# folder, or the `release` package preset). The Qt 6 build's CMake package is SettingsWrapperQt6
# (targets SettingsWrapperQt6::SettingsWrapper, ...) and its Debian package settingswrapper-qt6.

include(CMakePackageConfigHelpers)

set(package ${SETTINGSWRAPPER_PACKAGE_NAME})
set(settingswrapper_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${package})
install(EXPORT SettingsWrapperTargets
    NAMESPACE ${package}::
    FILE ${package}Targets.cmake
    DESTINATION ${settingswrapper_cmake_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/SettingsWrapperConfig.cmake.in
    ${PROJECT_BINARY_DIR}/${package}Config.cmake
    INSTALL_DESTINATION ${settingswrapper_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/${package}ConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/${package}Config.cmake
    ${PROJECT_BINARY_DIR}/${package}ConfigVersion.cmake
    DESTINATION ${settingswrapper_cmake_dir})

if(NOT PROJECT_IS_TOP_LEVEL)
    return()
endif()

set(CPACK_GENERATOR DEB)
# The package holds what needs Qt Core alone (the libraries, settingsctl, the CMake package):
# the Widgets binder and the QML module (install components Widgets and Qml) would make every
# user of the tool install Qt GUI; `cmake --install` installs them.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
set(CPACK_PACKAGE_NAME settingswrapper${SETTINGSWRAPPER_PKG_CONFIG_SUFFIX})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${SETTINGSWRAPPER_DESCRIPTION}")
if(SETTINGSWRAPPER_QT_MAJOR_VERSION STREQUAL "5")
    set(CPACK_PACKAGE_DESCRIPTION "The SettingsWrapper libraries: typed settings and the byte codec
(libSettingsWrapper), the MemoryStorage and QSettingsStorage backends
(libSettingsWrapperStorage) and the UTF-8 helpers (libZQtUtil); their headers, CMake
package and pkg-config files; and the settingsctl tool.")
else()
    set(CPACK_PACKAGE_DESCRIPTION "The SettingsWrapper libraries built against Qt 6: typed
settings and the byte codec (libSettingsWrapperQt6), the MemoryStorage and
QSettingsStorage backends (libSettingsWrapperStorageQt6) and the UTF-8 helpers
(libZQtUtilQt6); their headers, CMake package and pkg-config files; and the
settingsctl-qt6 tool. Installs beside the Qt 5 package settingswrapper.")
endif()
set(CPACK_PACKAGE_CONTACT
    "SettingsWrapper maintainers <maintainers@users.noreply.c-seed-c69d248c.example>"
    CACHE STRING "The Debian package's maintainer, as Name <address>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
# Depends: computed from the libraries that the installed binaries need (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file for packages built against this one, and the ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)
