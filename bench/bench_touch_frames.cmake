vantrel_bench(bench_touch_frames vantrel_tools_gestures vantrel_tools_middle_click vantrel_kit_services_touch vantrel_platform_input
              vantrel_platform_sim vantrel_platform_host vantrel_platform_displays)
