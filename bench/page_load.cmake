target_link_libraries(bench_${name} PRIVATE vetra_page vetra_resource vetra_test_support vetra_machine)
