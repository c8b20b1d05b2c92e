# Sound clips are synthesised deterministically by tools/synth_sounds.sh (sox -R).
set(PIMOLY_SYNTH_SCRIPT ${CMAKE_SOURCE_DIR}/tools/synth_sounds.sh)
set(PIMOLY_SOUND_STAMP ${PIMOLY_GENERATED_ASSETS}/sound/.stamp)
add_custom_command(
  OUTPUT ${PIMOLY_SOUND_STAMP}
  COMMAND bash ${PIMOLY_SYNTH_SCRIPT} ${PIMOLY_GENERATED_ASSETS}/sound
  COMMAND ${CMAKE_COMMAND} -E touch ${PIMOLY_SOUND_STAMP}
  DEPENDS ${PIMOLY_SYNTH_SCRIPT}
  COMMENT "Synthesising sound clips"
  VERBATIM)
add_custom_target(pimoly_assets DEPENDS ${PIMOLY_SOUND_STAMP})
