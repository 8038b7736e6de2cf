# The network information: one contract over the fake, the scripted and the kernel backend; the
# kernel backend on files of its own, and on veth interfaces in network namespaces it makes.
kestro_gtest(test_platform_net
    SOURCES
        network_info_contract_test.cpp
        network_info_linux_test.cpp
        network_info_netns_test.cpp
        network_info_sim_test.cpp
    LIBS kestro_linux kestro_sim_net
    LABELS "platform;sanitize")

# The TCP connections' counters and owners, with real processes in network namespaces.
kestro_gtest(test_platform_sockets
    SOURCES socket_usage_netns_test.cpp
    LIBS kestro_linux
    LABELS "platform;sanitize")

# The usage per application recorded from real programs' traffic in network namespaces,
# against what they moved.
kestro_gtest(test_platform_app_accuracy
    SOURCES app_usage_accuracy_test.cpp
    LIBS kestro_linux kestro_sqlite
    LABELS "platform")

# The notices of network changes from real links and addresses in a network namespace of the
# test's own, and from real resolver files.
kestro_gtest(test_platform_net_notices
    SOURCES network_notices_test.cpp
    LIBS kestro_backends Qt6::Core
    LABELS "platform")
