# The portable package: Vantorel-<version>/ with the program and its read-mes
# (Chinese README.txt, English README-en.txt), zipped.
# -D: EXE, README, README_EN, VERSION, WORK, OUT.
set(name "Vantorel-${VERSION}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/${name}")
configure_file("${EXE}" "${WORK}/${name}/Vantorel.exe" COPYONLY)
# Notepad on every Windows reads UTF-8 with its byte-order mark and CRLF.
configure_file("${README}" "${WORK}/${name}/README.txt" @ONLY NEWLINE_STYLE CRLF)
configure_file("${README_EN}" "${WORK}/${name}/README-en.txt" @ONLY NEWLINE_STYLE CRLF)
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
file(REMOVE "${OUT}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUT}" --format=zip "${name}"
  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "zip failed (${result})")
endif()
