sniffer_test(widgets_test platform widgets_test.cpp)
target_link_libraries(widgets_test PRIVATE widgets Qt6::Test)
