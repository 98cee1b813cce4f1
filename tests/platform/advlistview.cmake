sniffer_test(listrows_test platform ${CMAKE_CURRENT_LIST_DIR}/listrows_test.cpp)
target_link_libraries(listrows_test PRIVATE advlistview)

sniffer_test(advlistview_test window ${CMAKE_CURRENT_LIST_DIR}/advlistview_test.cpp)
target_link_libraries(advlistview_test PRIVATE advlistview Qt6::Test)
