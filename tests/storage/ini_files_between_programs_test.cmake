# The INI files of QSettingsStorage between programs: written by the storage probe of one build
# and read by that of another (a Qt 5 and a Qt 6 build, when the Qt 6 build is given the Qt 5
# build's programs), and by plain QSettings of each Qt version; written by plain QSettings and
# read by each probe; an old file changed by each probe. The probes of both builds must write
# byte for byte the same files.
#
# PROBES and PLAINS: lists of <Qt major version>=<program>, the storage_probe and the
# plain_qsettings of each build; DATA_DIR: tests/storage/data; WORK_DIR: a scratch folder;
# EMULATOR_FILE sets `emulator`, the cross build's emulator (empty natively).
include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)
include(${EMULATOR_FILE})

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

foreach(entry IN LISTS PROBES PLAINS)
    string(REGEX REPLACE "^[0-9]+=" "" program "${entry}")
    if(NOT EXISTS "${program}")
        message(FATAL_ERROR "no program at '${program}': build the Qt 5 build named by "
            "SETTINGSWRAPPER_QT5_BUILD_DIR first (cmake --build --preset default)")
    endif()
endforeach()

# run_program(<entry> <argument>...): runs the program of a PROBES or PLAINS entry.
function(run_program entry)
    string(REGEX REPLACE "^[0-9]+=" "" program "${entry}")
    run(${emulator} ${program} ${ARGN})
endfunction()

function(qt_of entry out)
    string(REGEX REPLACE "=.*$" "" major "${entry}")
    set(${out} ${major} PARENT_SCOPE)
endfunction()

# expect_same_files(<file>...): every file holds the same bytes as the first.
function(expect_same_files first)
    foreach(other IN LISTS ARGN)
        execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${first} ${other}
            RESULT_VARIABLE different)
        if(different)
            file(READ ${first} first_text)
            file(READ ${other} other_text)
            message(FATAL_ERROR "${first} and ${other} differ:\n--- ${first}\n${first_text}"
                "--- ${other}\n${other_text}")
        endif()
    endforeach()
endfunction()

# Every kind of value, written by each probe: the same file from each build, read exactly by
# each probe and by plain QSettings of each Qt version.
set(written "")
foreach(probe IN LISTS PROBES)
    qt_of(${probe} qt)
    set(file ${WORK_DIR}/values-from-qt${qt}.ini)
    run_program(${probe} write-values ${file})
    list(APPEND written ${file})
endforeach()
expect_same_files(${written})
foreach(file IN LISTS written)
    foreach(reader IN LISTS PROBES)
        run_program(${reader} check-values ${file})
    endforeach()
    foreach(reader IN LISTS PLAINS)
        run_program(${reader} check ${file})
    endforeach()
endforeach()

# Text and bytes written by plain QSettings of each Qt version, read exactly by each probe: Qt 6
# and Qt 5 with the UTF-8 codec write raw UTF-8 (Qt 5 drops the characters outside the BMP
# itself), Qt 5 without a codec writes escapes.
foreach(writer IN LISTS PLAINS)
    qt_of(${writer} qt)
    set(file ${WORK_DIR}/plain-qt${qt}.ini)
    run_program(${writer} write ${file})
    set(check check-texts)
    if(qt EQUAL 5)
        set(check check-texts-in-the-bmp)
        set(escaped ${WORK_DIR}/plain-qt5-without-codec.ini)
        run_program(${writer} write-without-codec ${escaped})
        foreach(reader IN LISTS PROBES)
            run_program(${reader} check-texts ${escaped})
        endforeach()
    endif()
    foreach(reader IN LISTS PROBES)
        run_program(${reader} ${check} ${file})
    endforeach()
endforeach()

# Files that exist, changed by each probe: the file of release 1.0 (escapes) and one typed in
# Latin-1 come out the same from each build. The old file still reads exactly afterwards.
foreach(source IN ITEMS written_by_1.0.ini latin1.ini)
    set(changed "")
    foreach(probe IN LISTS PROBES)
        qt_of(${probe} qt)
        set(file ${WORK_DIR}/changed-by-qt${qt}-${source})
        file(COPY_FILE ${DATA_DIR}/${source} ${file})
        run_program(${probe} set-and-sync ${file})
        list(APPEND changed ${file})
    endforeach()
    expect_same_files(${changed})
    if(source STREQUAL "written_by_1.0.ini")
        foreach(file IN LISTS changed)
            foreach(reader IN LISTS PROBES)
                run_program(${reader} check-values-of-release-1.0 ${file})
            endforeach()
        endforeach()
    endif()
endforeach()

list(LENGTH PROBES builds)
message(STATUS "the files of ${builds} build(s) read alike")
