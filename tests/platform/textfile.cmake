sniffer_test(textfile_test report ${CMAKE_CURRENT_LIST_DIR}/textfile_test.cpp)
target_link_libraries(textfile_test PRIVATE textfile Qt6::Core)
