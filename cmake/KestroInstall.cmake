# What `cmake --install` puts where (GNUInstallDirs), and the Debian package CPack makes of it.
# The program's id on the desktop names its menu entry, its icon and its AppStream metadata.

set(linux ${PROJECT_SOURCE_DIR}/data/linux)

install(TARGETS zuraravid kestro-report RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The sound module, loaded by the program at its first sound from this place beside it.
if(TARGET kestro-sound)
    install(TARGETS kestro-sound LIBRARY DESTINATION ${KESTRO_SOUND_MODULE_DIR})
endif()
install(FILES ${linux}/${KESTRO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${linux}/${KESTRO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${linux}/${KESTRO_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
# The program copies these into the program folder when it lacks them.
install(FILES ${PROJECT_SOURCE_DIR}/data/alertB.wav ${PROJECT_SOURCE_DIR}/data/help/Kestro.htm
        DESTINATION ${CMAKE_INSTALL_DATADIR}/qor-kestro)

# Manual pages and the changelog compressed as Debian's policy asks (gzip -9n: no name, no
# time stamp, so the same sources give the same package).
find_program(KESTRO_GZIP gzip REQUIRED)
set(compressed)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/compressed)
foreach(page zuraravid.1 kestro-report.1 changelog)
    set(out ${CMAKE_BINARY_DIR}/compressed/${page}.gz)
    add_custom_command(OUTPUT ${out}
        COMMAND ${KESTRO_GZIP} -9n -c ${linux}/${page} > ${out}
        DEPENDS ${linux}/${page}
        COMMENT "Compressing ${page}")
    list(APPEND compressed ${out})
endforeach()
add_custom_target(kestro_compressed_docs ALL DEPENDS ${compressed})
install(FILES ${CMAKE_BINARY_DIR}/compressed/zuraravid.1.gz
              ${CMAKE_BINARY_DIR}/compressed/kestro-report.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/compressed/changelog.gz ${linux}/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/qor-kestro)  # named after the package

# The Debian package: `cpack -G DEB` in a Release build (scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qor-kestro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Qor Software")
set(CPACK_PACKAGE_CONTACT "Qor Software <help@kestro.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "counts the time online and the bytes moved, span by span")
# CPack puts the summary in front as the synopsis and indents these lines; an empty line
# separates paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Qor Kestro lives in the system tray and watches the network connection. Each
time the computer is online it counts the minutes and the bytes received and
sent, and records the span in a personal file, one record a span, so that a
month's online time can be added up against the provider's billing period.

The package holds the tray program, zuraravid, and kestro-report, which
prints the summary and the spans of a personal file as text, CSV or JSON.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://kestro.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The event-sound library (in the sound module) reaches PulseAudio or PipeWire through its pulse
# driver; dial-up entries come from NetworkManager where it runs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcanberra-pulse")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "network-manager")
include(CPack)
