sniffer_test(skiplist_file_test skiplists ${CMAKE_CURRENT_LIST_DIR}/skiplist_file_test.cpp)
target_link_libraries(skiplist_file_test PRIVATE appcore Qt6::Core)
