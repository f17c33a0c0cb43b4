target_link_libraries(bench_${name} PRIVATE vetra_test_support)
target_compile_definitions(bench_${name} PRIVATE VETRA_MAG_PROGRAM="$<TARGET_FILE:vetra-mag>")
add_dependencies(bench_${name} vetra-mag)
