# kestro-report.exe under Wine writes the same bytes as the Linux kestro-report, in every form,
# on the same personal files: the sample period, a long file, one with stray trailing bytes, and
# the sample under a name in several scripts (found only when the program takes its arguments
# as UTF-8).
#   cmake -DWINE=<wine> -DWINDOWS_REPORT=<exe> -DLINUX_REPORT=<linux binary>
#         -DLINUX_MAKE_SAMPLE=<linux binary> -DSAMPLE=<sample.kst> -DWORK=<folder>
#         -P compare_reports.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(files "")

file(COPY_FILE "${SAMPLE}" "${WORK}/sample.kst")
list(APPEND files "sample.kst")

execute_process(COMMAND "${LINUX_MAKE_SAMPLE}" "${WORK}/long.kst" --spans 2000 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kestro-make-sample failed: ${rc}")
endif()
list(APPEND files "long.kst")

# The sample with three stray bytes after its last record.
file(COPY_FILE "${SAMPLE}" "${WORK}/stray.kst")
file(APPEND "${WORK}/stray.kst" "ZZZ")
list(APPEND files "stray.kst")

set(unicode_name "Zürich Ελλάδα 東京.kst")
file(COPY_FILE "${SAMPLE}" "${WORK}/${unicode_name}")
list(APPEND files "${unicode_name}")

set(compared 0)
foreach(name IN LISTS files)
    foreach(mode --csv --json --summary full)
        if(mode STREQUAL "full")
            set(option "")
        else()
            set(option "${mode}")
        endif()
        execute_process(COMMAND "${LINUX_REPORT}" ${option} "${name}"
                        WORKING_DIRECTORY "${WORK}" OUTPUT_FILE "${WORK}/linux.out"
                        RESULT_VARIABLE linux_rc)
        execute_process(COMMAND "${WINE}" "${WINDOWS_REPORT}" ${option} "${name}"
                        WORKING_DIRECTORY "${WORK}" OUTPUT_FILE "${WORK}/windows.out"
                        ERROR_VARIABLE windows_err RESULT_VARIABLE windows_rc)
        if(NOT linux_rc EQUAL windows_rc)
            message(FATAL_ERROR "${name} ${mode}: exit status ${windows_rc} on Windows, "
                                "${linux_rc} on Linux\n${windows_err}")
        endif()
        file(SIZE "${WORK}/linux.out" size)
        if(size EQUAL 0)
            message(FATAL_ERROR "${name} ${mode}: the Linux report wrote nothing")
        endif()
        execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/linux.out"
                                "${WORK}/windows.out" RESULT_VARIABLE differ)
        if(NOT differ EQUAL 0)
            file(READ "${WORK}/windows.out" got)
            file(READ "${WORK}/linux.out" expected)
            message(FATAL_ERROR "${name} ${mode}: the bytes differ\nWindows:\n${got}\nLinux:\n"
                                "${expected}")
        endif()
        math(EXPR compared "${compared} + 1")
    endforeach()
endforeach()
message(STATUS "${compared} reports are the same bytes on Windows and Linux")
