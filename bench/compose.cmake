target_link_libraries(bench_${name} PRIVATE vetra_video vetra_machine vetra_platform PkgConfig::SDL2)
