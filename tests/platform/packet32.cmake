# The driver library over libpcap, capturing for real on test hosts (root).
sniffer_test(packet32_test capture packet32_test.cpp)
target_link_libraries(packet32_test PRIVATE packet32 netns)
capture_helper_beside(packet32_test)

# The capture controller and thread over the real library.
sniffer_test(sniffer_capture_test capture sniffer_capture_test.cpp)
target_link_libraries(sniffer_capture_test PRIVATE capture packet32 netns Qt6::Core Qt6::Test)
capture_helper_beside(sniffer_capture_test)

# Run by sniffer_capture_test as a user who may not capture.
add_executable(start_probe start_probe.cpp)
target_link_libraries(start_probe PRIVATE capture packet32 Qt6::Core)
add_dependencies(sniffer_capture_test start_probe)
target_compile_definitions(sniffer_capture_test PRIVATE
    START_PROBE="$<TARGET_FILE:start_probe>" CAPTURE_HELPER="$<TARGET_FILE:sniffer-capture>")
