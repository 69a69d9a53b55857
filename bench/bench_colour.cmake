vantrel_bench(bench_colour vantrel_tools_color_picker_picking Qt6::Gui PkgConfig::VANTREL_LCMS2)
