# kestro-report.exe beside the Linux build's kestro-report: the same bytes out of the same files.
set(KESTRO_LINUX_REPORT "" CACHE FILEPATH
    "kestro-report of a Linux build, for comparing the outputs of the two programs")
if(KESTRO_LINUX_REPORT)
    get_filename_component(linux_bin ${KESTRO_LINUX_REPORT} DIRECTORY)
    add_test(NAME tools_report_same_bytes_as_linux
             COMMAND ${CMAKE_COMMAND} -DWINE=${CMAKE_CROSSCOMPILING_EMULATOR}
                     -DWINDOWS_REPORT=$<TARGET_FILE:kestro-report>
                     -DLINUX_REPORT=${KESTRO_LINUX_REPORT}
                     -DLINUX_MAKE_SAMPLE=${linux_bin}/kestro-make-sample
                     -DSAMPLE=${PROJECT_SOURCE_DIR}/examples/sample.kst
                     -DWORK=${CMAKE_CURRENT_BINARY_DIR}/compared_reports
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/compare_reports.cmake)
    set_tests_properties(tools_report_same_bytes_as_linux PROPERTIES LABELS "tools"
                         ENVIRONMENT "${KESTRO_WINE_ENVIRONMENT}" FIXTURES_REQUIRED wine)
endif()
