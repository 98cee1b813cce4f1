# The driver library over libpcap, capturing for real on test hosts (root).
sniffer_test(packet32_test capture packet32_test.cpp)
target_link_libraries(packet32_test PRIVATE packet32 netns)
