# The scripted phone book of the demo run and the tests.
add_library(kestro_sim_ras STATIC ${CMAKE_CURRENT_SOURCE_DIR}/scripted_ras_service.cpp)
target_link_libraries(kestro_sim_ras PUBLIC kestro_core)
kestro_warnings(kestro_sim_ras)
kestro_layer_root(kestro_sim_ras platform)
