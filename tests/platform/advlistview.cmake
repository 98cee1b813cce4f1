sniffer_test(listrows_test platform ${CMAKE_CURRENT_LIST_DIR}/listrows_test.cpp)
target_link_libraries(listrows_test PRIVATE advlistview)

sniffer_test(advlistview_test window ${CMAKE_CURRENT_LIST_DIR}/advlistview_test.cpp)
target_link_libraries(advlistview_test PRIVATE advlistview Qt6::Test)

sniffer_test(advlistview_export_test export ${CMAKE_CURRENT_LIST_DIR}/advlistview_export_test.cpp)
target_link_libraries(advlistview_export_test PRIVATE advlistview)

sniffer_test(advlistview_print_test print ${CMAKE_CURRENT_LIST_DIR}/advlistview_print_test.cpp)
target_link_libraries(advlistview_print_test PRIVATE advlistview)
