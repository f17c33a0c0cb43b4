# The web reader: the viewer and the machine compiled with emcc, shown through
# WebHost. liblzo2 and libopenmpt come from scripts/web_deps.sh, which builds
# Debian's source packages for WebAssembly once into build/web/deps.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "The web reader is built with emscripten: cmake --preset web")
endif()

set(VETRA_WEB_DEPS ${CMAKE_BINARY_DIR}/deps)
execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/web_deps.sh ${VETRA_WEB_DEPS}
                RESULT_VARIABLE deps_status)
if(NOT deps_status EQUAL 0)
  message(FATAL_ERROR "The web reader's libraries could not be built (scripts/web_deps.sh)")
endif()

# Exceptions on everywhere: the machine ends a process by throwing, and a damaged
# module comes back from libopenmpt as an error.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The two libraries under the names the folders link to.
add_library(PkgConfig::LZO2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::LZO2 INTERFACE ${VETRA_WEB_DEPS}/prefix/include)
target_link_libraries(PkgConfig::LZO2 INTERFACE ${VETRA_WEB_DEPS}/prefix/lib/liblzo2.a)
add_library(PkgConfig::OPENMPT INTERFACE IMPORTED)
target_include_directories(PkgConfig::OPENMPT INTERFACE ${VETRA_WEB_DEPS}/prefix/include)
target_link_libraries(PkgConfig::OPENMPT INTERFACE ${VETRA_WEB_DEPS}/prefix/lib/libopenmpt.a)

foreach(dir format machine hosts platform resource video input page soundkit app)
  add_subdirectory(src/${dir})
endforeach()

add_library(vetra_process STATIC src/reader_process.cpp)
target_link_libraries(vetra_process PUBLIC vetra_app vetra_machine)

add_executable(vetra src/web_main.cpp)
target_link_libraries(vetra PRIVATE vetra_process vetra_web)
# The retrace wait yields to the page (ASYNCIFY); the magazine is written into the
# in-memory file system by the page before the reader starts. Code that never
# waits (composition, the dirty areas, the tune's rendering, which the page's
# audio callback runs) is left as compiled: asyncify's bookkeeping in every
# function otherwise slows each frame and each audio buffer.
target_link_options(vetra PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  "-sASYNCIFY_REMOVE=['CVideo::*','CDirtyList::*','openmpt::*','OpenMPT::*','mpt::*']"
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']")
# The page the reader is shown in: vetra-mag web fills in the magazine.
configure_file(${PROJECT_SOURCE_DIR}/src/hosts/web/web_page.html ${CMAKE_BINARY_DIR}/vetra.html COPYONLY)
install(FILES ${CMAKE_BINARY_DIR}/vetra.js ${CMAKE_BINARY_DIR}/vetra.wasm ${CMAKE_BINARY_DIR}/vetra.html
        DESTINATION share/vetra/web)
