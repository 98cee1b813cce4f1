sniffer_test(thread_test platform ${CMAKE_CURRENT_LIST_DIR}/thread_test.cpp)
target_link_libraries(thread_test PRIVATE thread Qt6::Core)

sniffer_test(message_point_test platform ${CMAKE_CURRENT_LIST_DIR}/message_point_test.cpp)
target_link_libraries(message_point_test PRIVATE thread Qt6::Core)
