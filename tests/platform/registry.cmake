sniffer_test(registry_test settings ${CMAKE_CURRENT_LIST_DIR}/registry_test.cpp)
target_link_libraries(registry_test PRIVATE registry convert Qt6::Core)
