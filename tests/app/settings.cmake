sniffer_test(settings_test settings ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
             ${CMAKE_CURRENT_LIST_DIR}/SetupWindow.h)
target_link_libraries(settings_test PRIVATE unit1 appcore capture packet32_fake Qt6::Test)
