# Battery Care: the sample tick, a 1,500-day history recorded and saved
# (against jq rewriting the same file), and the page with 400 days offscreen.
add_executable(bench_battery_care ${CMAKE_CURRENT_SOURCE_DIR}/bench_battery_care.cpp)
target_link_libraries(bench_battery_care PRIVATE vantrel_tools_battery_care_page vantrel_tools_battery_care_store
  vantrel_kit_testing Qt6::Widgets benchmark::benchmark)
vantrel_compile_options(bench_battery_care)
