# The tests' data folder: ctest runs every test with XDG_DATA_HOME set to FOLDER, so a test that
# forgets its own temporary data root writes there (and never into the user's
# ~/.local/share/footstation). MODE=setup empties it before the run; MODE=check fails the run when
# a file was written into it. Empty folders are no change: the station makes its data and video
# folders there at every start (the GUI tests and the program itself start it).
if(MODE STREQUAL "setup")
  file(REMOVE_RECURSE "${FOLDER}")
  file(MAKE_DIRECTORY "${FOLDER}")
elseif(MODE STREQUAL "check")
  file(GLOB_RECURSE written LIST_DIRECTORIES false "${FOLDER}/*")
  if(written)
    list(JOIN written "\n  " shown)
    message(FATAL_ERROR "the tests wrote into the data folder ${FOLDER}/footstation instead of their own "
                        "temporary data root:\n  ${shown}")
  endif()
else()
  message(FATAL_ERROR "MODE must be setup or check")
endif()
