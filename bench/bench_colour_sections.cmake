# The colour picker's shades and palettes sections, painted offscreen (widgets: its own main).
add_executable(bench_colour_sections ${CMAKE_CURRENT_SOURCE_DIR}/bench_colour_sections.cpp)
target_link_libraries(bench_colour_sections PRIVATE vantrel_tools_color_picker_views vantrel_platform_sim Qt6::Widgets
                      benchmark::benchmark)
vantrel_compile_options(bench_colour_sections)
