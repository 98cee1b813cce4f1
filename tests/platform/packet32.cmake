# The driver library over libpcap, capturing for real on test hosts (root).
sniffer_test(packet32_test capture packet32_test.cpp)
target_link_libraries(packet32_test PRIVATE packet32 netns)

# The capture controller and thread over the real library.
sniffer_test(sniffer_capture_test capture sniffer_capture_test.cpp)
target_link_libraries(sniffer_capture_test PRIVATE capture packet32 netns Qt6::Core Qt6::Test)
