# Battery Care: the sample tick over 500 fixture processes, the page with 400
# days, 12 apps and 5 agents offscreen, and a 1,500-day history recorded and
# saved (against jq rewriting the same file).
add_executable(bench_battery_care ${CMAKE_CURRENT_SOURCE_DIR}/bench_battery_care.cpp)
target_link_libraries(bench_battery_care PRIVATE vantrel_tools_battery_care_page vantrel_tools_battery_care_store
  vantrel_kit_testing Qt6::Widgets benchmark::benchmark)
vantrel_compile_options(bench_battery_care)
