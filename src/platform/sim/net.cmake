# The scripted network information: adapters on a timetable of the program's clock.
add_library(kestro_sim_net STATIC ${CMAKE_CURRENT_LIST_DIR}/sim_network_info.cpp)
target_link_libraries(kestro_sim_net PUBLIC kestro_core)
kestro_warnings(kestro_sim_net)
kestro_layer_root(kestro_sim_net platform)
