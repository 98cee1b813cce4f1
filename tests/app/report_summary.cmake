sniffer_test(report_summary_test report ${CMAKE_CURRENT_LIST_DIR}/report_summary_test.cpp)
target_link_libraries(report_summary_test PRIVATE appcore Qt6::Core)
