sniffer_test(window_test window window_test.cpp)
target_link_libraries(window_test PRIVATE unit1 capture packet32_fake Qt6::Test)
target_compile_definitions(window_test PRIVATE SNIFFER_WEBSITE_URL="${SNIFFER_WEBSITE_URL}")
