# Fails if the built settingsctl (TOOL) loads Qt GUI, directly or through any library it loads:
# the tool reads files that may come from anywhere, and Qt GUI would decode the values of its
# types (colours, fonts, polygons) that such a file holds, a crash away from a malformed one.
# Every library is followed to its own dependencies, so the project's libraries are checked too.
file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES ${TOOL}
    RESOLVED_DEPENDENCIES_VAR resolved
    UNRESOLVED_DEPENDENCIES_VAR unresolved)
if(unresolved)
    # Their own dependencies would go unchecked.
    message(FATAL_ERROR "cannot find what ${TOOL} loads: ${unresolved}")
endif()

set(qt_core "")
set(qt_gui "")
foreach(library IN LISTS resolved)
    get_filename_component(name ${library} NAME)
    if(name MATCHES "^libQt[0-9]+Core\\.so")
        list(APPEND qt_core ${library})
    elseif(name MATCHES "^libQt[0-9]+Gui\\.so")
        list(APPEND qt_gui ${library})
    endif()
endforeach()
# Without Qt Core among them, the list is not what the tool loads, and finding no Qt GUI there
# would prove nothing.
if(NOT qt_core)
    list(JOIN resolved "\n  " listed)
    message(FATAL_ERROR "Qt Core is not among the libraries of ${TOOL}:\n  ${listed}")
endif()
if(qt_gui)
    message(FATAL_ERROR "${TOOL} loads Qt GUI: ${qt_gui}")
endif()
