# The caching resolver's name servers over the bus: its client against a mock resolver on a
# private bus, on its own and as the network information's source behind the stub address.
kestro_gtest(test_platform_dns
    SOURCES
        ras_nm_mock.cpp
        resolved_dns_test.cpp
    LIBS kestro_resolved kestro_nm kestro_linux Qt6::Core Qt6::DBus
    LABELS "platform")
target_compile_definitions(test_platform_dns PRIVATE
    KESTRO_RESOLVED_MOCK="${CMAKE_CURRENT_SOURCE_DIR}/resolved_mock.py")
