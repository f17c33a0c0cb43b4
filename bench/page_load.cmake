target_link_libraries(bench_${name} PRIVATE vetra_app vetra_page vetra_resource vetra_writer vetra_test_support vetra_machine PkgConfig::LZO2)
