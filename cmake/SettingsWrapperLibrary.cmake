# The set-up that every shared library of the project shares, and its pkg-config file.

include(GenerateExportHeader)

# settingswrapper_add_library(<target>
#     EXPORT_NAME <name>        its name in the CMake package: SettingsWrapper::<name> (Qt 6:
#                               SettingsWrapperQt6::<name>)
#     EXPORT_MACRO <BASE>       the export header's macros: <BASE>_EXPORT, <BASE>_NO_EXPORT, ...
#     EXPORT_HEADER <path>      the generated export header, as the library's headers include it
#     HEADER_DIR <dir>          the folder that its public headers are included from
#     VERSION_SCRIPT <file>     the symbols that its dynamic symbol table holds (ELF)
#     [COMPONENT])              installed as the install component <name>, with an export file
#                               of its own, <Package><name>Targets.cmake, which the package
#                               loads for find_package(... COMPONENTS <name>) only, so that a
#                               library that needs more of Qt (Widgets, Qml) asks for it only
#                               there; the Debian package leaves such components out
#
# A shared library with a SONAME version whose dynamic symbol table holds its own exported
# members and nothing else, that resolves every symbol when it is linked and finds the project's
# other libraries beside itself wherever it is installed. The Qt 6 build names its file
# <target>Qt6 and installs its headers one folder deeper (include/SettingsWrapperQt6/), which
# its targets put on the include path, so that both builds install into one prefix. Within the
# project, and for a parent project, SettingsWrapper::<name> names it in either build. Its public headers are added to its
# HEADERS file set by the caller (target_sources(<target> PUBLIC FILE_SET HEADERS FILES ...))
# and installed with it; its sources with target_sources(<target> PRIVATE ...).
function(settingswrapper_add_library target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "COMPONENT"
        "EXPORT_NAME;EXPORT_MACRO;EXPORT_HEADER;HEADER_DIR;VERSION_SCRIPT" "")

    add_library(${target} SHARED)
    add_library(SettingsWrapper::${arg_EXPORT_NAME} ALIAS ${target})
    if(NOT SETTINGSWRAPPER_PACKAGE_NAME STREQUAL "SettingsWrapper")
        add_library(${SETTINGSWRAPPER_PACKAGE_NAME}::${arg_EXPORT_NAME} ALIAS ${target})
    endif()
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${target}${SETTINGSWRAPPER_NAME_SUFFIX}
        EXPORT_NAME ${arg_EXPORT_NAME}
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        INSTALL_RPATH "$ORIGIN"
        BUILD_RPATH_USE_ORIGIN ON)
    # A DLL is named as its library (SettingsWrapper.dll), with MinGW as with MSVC.
    if(WIN32)
        set_target_properties(${target} PROPERTIES PREFIX "")
    endif()
    target_compile_features(${target} PUBLIC cxx_std_17)
    target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:settingswrapper_build_flags>)

    set(generated_dir ${PROJECT_BINARY_DIR}/include)
    generate_export_header(${target}
        BASE_NAME ${arg_EXPORT_MACRO}
        EXPORT_FILE_NAME ${generated_dir}/${arg_EXPORT_HEADER})
    target_sources(${target} PUBLIC FILE_SET HEADERS
        BASE_DIRS ${arg_HEADER_DIR} ${generated_dir}
        FILES ${generated_dir}/${arg_EXPORT_HEADER})

    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        # Hidden visibility alone still lets instantiations of standard and Qt templates through
        # as weak and unique symbols; the version script keeps the table to the library's own
        # members.
        cmake_path(ABSOLUTE_PATH arg_VERSION_SCRIPT)
        target_link_options(${target} PRIVATE
            LINKER:--enable-new-dtags
            LINKER:--version-script=${arg_VERSION_SCRIPT}
            $<$<BOOL:${SETTINGSWRAPPER_NO_UNDEFINED}>:LINKER:--no-undefined>)
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${arg_VERSION_SCRIPT})
    endif()

    if(SETTINGSWRAPPER_INSTALL)
        set(export_set SettingsWrapperTargets)
        set(component Unspecified)
        if(arg_COMPONENT)
            set(export_set SettingsWrapper${arg_EXPORT_NAME}Targets)
            set(component ${arg_EXPORT_NAME})
        endif()
        install(TARGETS ${target}
            EXPORT ${export_set}
            COMPONENT ${component}
            RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
            FILE_SET HEADERS
                DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}${SETTINGSWRAPPER_INCLUDE_SUBDIR})
        if(arg_COMPONENT)
            install(EXPORT ${export_set}
                COMPONENT ${component}
                NAMESPACE ${SETTINGSWRAPPER_PACKAGE_NAME}::
                FILE ${SETTINGSWRAPPER_PACKAGE_NAME}${arg_EXPORT_NAME}Targets.cmake
                DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/${SETTINGSWRAPPER_PACKAGE_NAME})
        endif()
    endif()
endfunction()

# settingswrapper_install_pkg_config(<file>
#     NAME <name> DESCRIPTION <text> LIBRARY <target>
#     [REQUIRES <module>...] [LIBS_PRIVATE <target>...] [CFLAGS <flag>...])
#
# Installs <file>.pc (Qt 6: <file>-qt6.pc) for builds without CMake. Its paths are relative to
# the folder that it is installed in, so it holds for any install prefix (cmake --install
# --prefix, a package unpacked anywhere).
function(settingswrapper_install_pkg_config file)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;DESCRIPTION;LIBRARY"
        "REQUIRES;LIBS_PRIVATE;CFLAGS")
    if(NOT SETTINGSWRAPPER_INSTALL)
        return()
    endif()

    set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
        # Folders given outside the prefix are named as they are.
        set(pc_prefix ${CMAKE_INSTALL_PREFIX})
        set(pc_libdir ${CMAKE_INSTALL_FULL_LIBDIR})
        set(pc_includedir ${CMAKE_INSTALL_FULL_INCLUDEDIR}${SETTINGSWRAPPER_INCLUDE_SUBDIR})
    else()
        file(RELATIVE_PATH prefix_from_pc_dir /${pc_dir} /)
        string(REGEX REPLACE "/$" "" prefix_from_pc_dir ${prefix_from_pc_dir})
        set(pc_prefix "\${pcfiledir}/${prefix_from_pc_dir}")
        set(pc_libdir "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
        set(pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}${SETTINGSWRAPPER_INCLUDE_SUBDIR}")
    endif()

    set(pc_name ${arg_NAME})
    set(pc_description ${arg_DESCRIPTION})
    list(JOIN arg_REQUIRES ", " pc_requires)
    set(pc_libs "-L\${libdir} -l$<TARGET_FILE_BASE_NAME:${arg_LIBRARY}>")
    set(pc_libs_private "")
    foreach(library IN LISTS arg_LIBS_PRIVATE)
        string(APPEND pc_libs_private " -l$<TARGET_FILE_BASE_NAME:${library}>")
    endforeach()
    string(STRIP "${pc_libs_private}" pc_libs_private)
    set(pc_cflags "-I\${includedir}")
    if(arg_CFLAGS)
        list(JOIN arg_CFLAGS " " extra_cflags)
        string(APPEND pc_cflags " ${extra_cflags}")
    endif()

    set(file ${file}${SETTINGSWRAPPER_PKG_CONFIG_SUFFIX})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/pkg-config.pc.in
        ${CMAKE_CURRENT_BINARY_DIR}/${file}.pc.in @ONLY)
    file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${file}.pc
        INPUT ${CMAKE_CURRENT_BINARY_DIR}/${file}.pc.in)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${file}.pc DESTINATION ${pc_dir})
endfunction()
