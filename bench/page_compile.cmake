target_link_libraries(bench_${name} PRIVATE vetra_author)
