vantrel_bench(bench_platform_start vantrel_platform_host Qt6::Core)
