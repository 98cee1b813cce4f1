sniffer_test(skiplists_test skiplists ${CMAKE_CURRENT_LIST_DIR}/skiplists_test.cpp
             ${CMAKE_CURRENT_LIST_DIR}/SetupWindow.h)
target_link_libraries(skiplists_test PRIVATE unit1 appcore capture packet32_fake Qt6::Test)
