# The sound player (through the sound module beside the test program, which links no sound
# stack of its own) against a sound server with a null sink, and the shell against desktop
# entries in a private XDG tree; both started and removed by the tests. Each test runs in its
# own process (as CTest runs them), since Qt keeps the first sound server a process finds.
kestro_gtest(test_platform_desktop
    SOURCES
        desktop_main.cpp
        desktop_shell_test.cpp
        desktop_sound_test.cpp
    LIBS kestro_desktop
    LABELS "platform"
    # One sound server at a time: two started side by side by parallel tests can leave Qt's
    # sound backend waiting without end. A hang fails after two minutes, not ten.
    PROPERTIES RESOURCE_LOCK kestro_sound_server TIMEOUT 120)
target_compile_definitions(test_platform_desktop PRIVATE
    KESTRO_ALERT_SOUND="${CMAKE_SOURCE_DIR}/data/alertB.wav"
    KESTRO_MAKE_ALERT_SOUND="$<TARGET_FILE:kestro-make-alert-sound>"
    KESTRO_SOUND_MODULE="$<TARGET_FILE:kestro-sound>")
add_dependencies(test_platform_desktop kestro-make-alert-sound)

# The desktop's notifications against the mock notification service of python3-dbusmock on a
# private session bus.
kestro_gtest(test_platform_notices
    SOURCES
        desktop_notices_test.cpp
        ras_nm_mock.cpp
    LIBS kestro_desktop kestro_nm Qt6::DBus
    LABELS "platform")
