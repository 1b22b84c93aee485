# Run after the browser build links (cmake -P): copies the page's files next to the game's and writes
# the service worker with a version made from the digests of everything it caches, so that any change
# to the game gives its cache a new name and an installed game replaces its old files.
foreach(file shell.html page.js manifest.webmanifest icon-192.png icon-512.png)
  if(file STREQUAL "shell.html")
    configure_file("${PAGE}/${file}" "${SITE}/index.html" COPYONLY)
  else()
    configure_file("${PAGE}/${file}" "${SITE}/${file}" COPYONLY)
  endif()
endforeach()
set(digests "")
foreach(file index.html page.js manifest.webmanifest icon-192.png icon-512.png oobleck.js oobleck.wasm oobleck.data)
  file(SHA256 "${SITE}/${file}" digest)
  string(APPEND digests "${digest}")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 OOBLECK_WEB_VERSION)
configure_file("${PAGE}/sw.js" "${SITE}/sw.js" @ONLY)
