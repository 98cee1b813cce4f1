sniffer_test(packet_row_test handler ${CMAKE_CURRENT_LIST_DIR}/packet_row_test.cpp)
target_link_libraries(packet_row_test PRIVATE appcore capture packet32_fake)
