# Battery Care's page offscreen: its own main, for a widgets application.
add_executable(bench_battery_views ${CMAKE_CURRENT_SOURCE_DIR}/bench_battery_views.cpp)
target_link_libraries(bench_battery_views PRIVATE vantrel_tools_battery_care_page vantrel_kit_testing Qt6::Widgets benchmark::benchmark)
vantrel_compile_options(bench_battery_views)
