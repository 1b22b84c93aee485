# Run at build time (cmake -P): the browser's copy of the content, with every WAV one-shot encoded as
# Ogg Vorbis (the game streams any Ogg clip) and the sound packs naming the Ogg files. WAV samples barely
# shrink in a download; Ogg is a tenth of their size. CONTENT: the source folder; OUT: the copy.
file(REMOVE_RECURSE "${OUT}")
file(COPY "${CONTENT}/" DESTINATION "${OUT}")
file(GLOB wavs "${OUT}/sounds/*.wav")
foreach(wav ${wavs})
  string(REGEX REPLACE "\\.wav$" ".ogg" ogg "${wav}")
  # A fixed serial number keeps the build's bytes the same from one build to the next.
  execute_process(COMMAND oggenc --quiet -q 4 --serial 1 -o "${ogg}" "${wav}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "oggenc could not encode ${wav} (scripts/setup --web installs vorbis-tools)")
  endif()
  file(REMOVE "${wav}")
endforeach()
file(READ "${OUT}/data/sound_holder.json" packs)
string(REGEX REPLACE "(sounds/[^\"]*)\\.wav\"" "\\1.ogg\"" packs "${packs}")
file(WRITE "${OUT}/data/sound_holder.json" "${packs}")
file(TOUCH "${OUT}.stamp")
