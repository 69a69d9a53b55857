# Battery Care: the sample tick over 500 fixture processes, the page with 400
# days, 12 apps and 5 agents offscreen, and a 1,500-day history recorded and
# saved (against jq rewriting the same file).
vantrel_widgets_bench(bench_battery_care vantrel_tools_battery_care_page vantrel_tools_battery_care_store vantrel_kit_testing)
