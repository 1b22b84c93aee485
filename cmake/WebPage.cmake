# The browser build's outputs: the page (index.html, page.js, the manifest, icons and the service
# worker with this build's version in its cache's name) around oobleck.js/.wasm/.data in
# build/web/site, and oobleck_node.js, the same game for Node.js on the real file system (headless
# runs: replays and their traces in tests).
set(page "${CMAKE_SOURCE_DIR}/src/platform/web/page")
set(site "${CMAKE_BINARY_DIR}/site")
set(font_source "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
set(font "${CMAKE_BINARY_DIR}/fonts/DejaVuSans-Bold.ttf")
set(common_link -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576)

# The page carries the font cut down to the Latin letters and punctuation its texts use: 28 kB
# instead of 705 kB (Debian's fontTools; scripts/setup --web installs it).
add_custom_command(OUTPUT "${font}"
  COMMAND /usr/bin/python3 -m fontTools.subset "${font_source}" --output-file=${font} --no-hinting
          --layout-features=kern "--unicodes=U+0020-007E,U+00A0-017F,U+2010-2027,U+2030-203A,U+20AC,U+2190-2193,U+2212"
  DEPENDS "${font_source}" VERBATIM)
add_custom_target(oobleck_web_font DEPENDS "${font}")
add_dependencies(oobleck oobleck_web_font)
set_property(TARGET oobleck APPEND PROPERTY LINK_DEPENDS "${font}")

file(GLOB_RECURSE content_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
set(web_content "${CMAKE_BINARY_DIR}/content")
add_custom_command(OUTPUT "${web_content}.stamp"
  COMMAND ${CMAKE_COMMAND} -DCONTENT=${CMAKE_SOURCE_DIR}/content -DOUT=${web_content}
          -P "${CMAKE_SOURCE_DIR}/cmake/WebContent.cmake"
  DEPENDS ${content_files} "${CMAKE_SOURCE_DIR}/cmake/WebContent.cmake" VERBATIM)
add_custom_target(oobleck_web_content DEPENDS "${web_content}.stamp")
add_dependencies(oobleck oobleck_web_content)
set_property(TARGET oobleck APPEND PROPERTY LINK_DEPENDS "${web_content}.stamp")

set_target_properties(oobleck PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${site}")
target_link_options(oobleck PRIVATE ${common_link} -sENVIRONMENT=web
  "SHELL:--preload-file ${web_content}@/content"
  "SHELL:--preload-file ${font}@/fonts/DejaVuSans-Bold.ttf"
  -sEXPORTED_FUNCTIONS=_main,_oob_web_set_safe_area -sEXPORTED_RUNTIME_METHODS=FS)
set_property(TARGET oobleck APPEND PROPERTY LINK_DEPENDS "${page}/page.js")

add_executable(oobleck_node app/main.cpp)
target_link_libraries(oobleck_node PRIVATE oobleck_app)
target_link_options(oobleck_node PRIVATE ${common_link} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)

# The page's own files, and the service worker named after a digest of what it caches.
add_custom_command(TARGET oobleck POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DSITE=${site} -P "${CMAKE_SOURCE_DIR}/cmake/WebSite.cmake"
  VERBATIM)
