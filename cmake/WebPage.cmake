# The browser build's outputs: the page (index.html, page.js, the manifest, icons and the service
# worker with this build's version in its cache's name) around oobleck.js/.wasm/.data in
# build/web/site, and oobleck_node.js, the same game for Node.js on the real file system (headless
# runs: replays and their traces in tests).
set(page "${CMAKE_SOURCE_DIR}/src/platform/web/page")
set(site "${CMAKE_BINARY_DIR}/site")
set(font "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
set(common_link -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576)

set_target_properties(oobleck PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${site}")
target_link_options(oobleck PRIVATE ${common_link} -sENVIRONMENT=web
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${font}@/fonts/DejaVuSans-Bold.ttf"
  -sEXPORTED_FUNCTIONS=_main -sEXPORTED_RUNTIME_METHODS=FS)
set_property(TARGET oobleck APPEND PROPERTY LINK_DEPENDS "${page}/page.js")
file(GLOB_RECURSE content_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
set_property(TARGET oobleck APPEND PROPERTY LINK_DEPENDS ${content_files})

add_executable(oobleck_node app/main.cpp)
target_link_libraries(oobleck_node PRIVATE oobleck_app)
target_link_options(oobleck_node PRIVATE ${common_link} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)

# The page's own files, and the service worker named after a digest of what it caches.
add_custom_command(TARGET oobleck POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DSITE=${site} -P "${CMAKE_SOURCE_DIR}/cmake/WebSite.cmake"
  VERBATIM)
