# The export, print and preview commands of the main window.
sniffer_test(export_window_test export export_window_test.cpp ExportWindow.h)
target_link_libraries(export_window_test PRIVATE unit1 capture packet32_fake Qt6::Test)

sniffer_test(preview_window_test print preview_window_test.cpp ExportWindow.h)
target_link_libraries(preview_window_test PRIVATE unit1 capture packet32_fake Qt6::Test)
