sniffer_test(convert_test report ${CMAKE_CURRENT_LIST_DIR}/convert_test.cpp)
target_link_libraries(convert_test PRIVATE convert)
