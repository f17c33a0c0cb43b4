target_link_libraries(bench_${name} PRIVATE vetra_app vetra_video vetra_machine vetra_platform vetra_test_support PkgConfig::SDL2)
