# Its own main: painting needs a GUI application, not the core one of bench_main.
add_executable(bench_icons ${CMAKE_CURRENT_SOURCE_DIR}/bench_icons.cpp)
target_link_libraries(bench_icons PRIVATE vantrel_kit_ui Qt6::Gui benchmark::benchmark)
vantrel_compile_options(bench_icons)
