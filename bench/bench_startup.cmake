vantrel_bench(bench_startup Qt6::Core)
add_dependencies(bench_startup Vantrel)
