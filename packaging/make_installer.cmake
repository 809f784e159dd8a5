# Runs makensis on vantorel.nsi with what the script needs to know.
# -D: MAKENSIS, SCRIPT, EXE, FLUSH, ICON, VERSION, TARGET, OUT.
file(SIZE "${FLUSH}" flush_size)
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
execute_process(
  COMMAND "${MAKENSIS}" -INPUTCHARSET UTF8 -V2 -NOCD
          "-DVERSION=${VERSION}" "-DTARGET=${TARGET}" "-DEXE=${EXE}" "-DICON=${ICON}"
          "-DFLUSH_SIZE=${flush_size}" "-DOUTFILE=${OUT}" "${SCRIPT}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "makensis failed (${result})")
endif()
