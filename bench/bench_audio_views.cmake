# Audio Control's views offscreen: its own main, for a widgets application.
add_executable(bench_audio_views ${CMAKE_CURRENT_SOURCE_DIR}/bench_audio_views.cpp)
target_link_libraries(bench_audio_views PRIVATE vantrel_tools_audio_switcher_page vantrel_tools_audio_switcher_panel
  vantrel_kit_testing Qt6::Widgets benchmark::benchmark)
vantrel_compile_options(bench_audio_views)
