# The colour picker's shades and palettes sections, painted offscreen.
vantrel_widgets_bench(bench_colour_sections vantrel_tools_color_picker_views vantrel_platform_sim)
