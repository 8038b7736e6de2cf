# The sound player (through the sound module beside the test program, which links no sound
# stack of its own) against a sound server with a null sink, and the shell against desktop
# entries in a private XDG tree; both started and removed by the tests. Each test runs in its
# own process (as CTest runs them), since the player keeps the first sound server it reaches.
kestro_gtest(test_platform_desktop
    SOURCES
        desktop_main.cpp
        desktop_shell_test.cpp
        desktop_sound_test.cpp
    LIBS kestro_desktop
    LABELS "platform"
    # One sound server at a time, so that each test hears only its own sounds. A hang fails
    # after two minutes, not ten.
    PROPERTIES RESOURCE_LOCK kestro_sound_server TIMEOUT 120)
target_compile_definitions(test_platform_desktop PRIVATE
    KESTRO_ALERT_SOUND="${CMAKE_SOURCE_DIR}/data/alertB.wav"
    KESTRO_MAKE_ALERT_SOUND="$<TARGET_FILE:kestro-make-alert-sound>"
    KESTRO_SOUND_MODULE="$<TARGET_FILE:kestro-sound>"
    KESTRO_SOUND_AND_EXIT="$<TARGET_FILE:kestro-sound-and-exit>")
add_dependencies(test_platform_desktop kestro-make-alert-sound kestro-sound-and-exit)

# A process that starts a sound and ends at once, started many times by the test above; it
# lies beside the test programs, so it takes the sound module from the same place.
add_executable(kestro-sound-and-exit sound_and_exit.cpp)
target_link_libraries(kestro-sound-and-exit PRIVATE kestro_desktop)
kestro_warnings(kestro-sound-and-exit)

# The desktop's notifications against the mock notification service of python3-dbusmock on a
# private session bus.
kestro_gtest(test_platform_notices
    SOURCES
        desktop_notices_test.cpp
        ras_nm_mock.cpp
    LIBS kestro_desktop kestro_nm Qt6::DBus
    LABELS "platform")
