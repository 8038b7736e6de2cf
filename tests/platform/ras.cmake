# The dial-up service: the network manager backend against a mock manager on a private bus,
# and one contract suite over the scripted service and that backend.
kestro_gtest(test_platform_ras
    SOURCES
        metered_nm_test.cpp
        ras_contract_test.cpp
        ras_nm_mock.cpp
        ras_nm_test.cpp
        ras_scripted_test.cpp
    LIBS kestro_nm kestro_sim_ras Qt6::Core Qt6::DBus
    LABELS "platform")
