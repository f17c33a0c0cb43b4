target_link_libraries(bench_${name} PRIVATE vetra_desktop vetra_headless vetra_video vetra_machine vetra_platform PkgConfig::SDL2)
