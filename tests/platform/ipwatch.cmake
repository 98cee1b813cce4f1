sniffer_test(ipwatch_test platform ipwatch_test.cpp)
target_link_libraries(ipwatch_test PRIVATE ipwatch Qt6::Test)
