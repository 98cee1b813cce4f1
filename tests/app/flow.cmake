# The capture flow of the main window over the scripted driver library.
function(flow_window_test NAME LABEL)
    sniffer_test(${NAME} ${LABEL} ${ARGN})
    target_link_libraries(${NAME} PRIVATE unit1 capture packet32_fake Qt6::Test)
    target_include_directories(${NAME} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endfunction()

flow_window_test(start_stop_test window ${CMAKE_CURRENT_LIST_DIR}/start_stop_test.cpp)

flow_window_test(handler_test handler ${CMAKE_CURRENT_LIST_DIR}/handler_test.cpp)
target_link_libraries(handler_test PRIVATE netns)

flow_window_test(panels_test panels ${CMAKE_CURRENT_LIST_DIR}/panels_test.cpp)

# The real program window on the real driver library, in the test's namespaces.
if(TARGET packet32)
    sniffer_test(capture_window_test capture ${CMAKE_CURRENT_LIST_DIR}/capture_window_test.cpp)
    target_link_libraries(capture_window_test PRIVATE unit1 capture packet32 netns Qt6::Test)
    target_include_directories(capture_window_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    capture_helper_beside(capture_window_test)
    add_dependencies(capture_window_test sniffer)
    target_compile_definitions(capture_window_test PRIVATE SNIFFER_PROGRAM="$<TARGET_FILE:sniffer>"
                               CAPTURE_HELPER="$<TARGET_FILE:sniffer-capture>")
endif()

flow_window_test(report_window_test report ${CMAKE_CURRENT_LIST_DIR}/report_window_test.cpp)
