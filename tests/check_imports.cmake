cmake_minimum_required(VERSION 3.20)
# Fails when a program imports, the ordinary way, a library that Windows does
# not always take from its own folder (such an import is resolved before any
# code of the program runs, looking in the program's folder first), or when a
# library meant to be bound late is no longer referenced.
#   cmake -DOBJDUMP=<objdump> -DPROGRAM=<exe> -DKNOWN=<names> [-DLATE=<names>] -P check_imports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "no import table read from ${PROGRAM}")
endif()
string(TOLOWER "${KNOWN}" known)
string(TOLOWER "${LATE}" late)
set(wrong)
foreach(entry IN LISTS imports)
  string(REGEX REPLACE "^DLL Name: " "" dll "${entry}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll IN_LIST known)
    list(APPEND wrong ${dll})
  endif()
endforeach()
if(wrong)
  message(FATAL_ERROR "${PROGRAM} imports ${wrong} the ordinary way; bind them late "
                      "(vantorel_delay_load in the top CMakeLists.txt)")
endif()
# A late-bound library leaves only its name in the program, for the loader helper.
foreach(dll IN LISTS late)
  string(REPLACE "." "[.]" pattern "${dll}")
  file(STRINGS ${PROGRAM} found REGEX "(^|[^a-z0-9_])${pattern}$")
  if(NOT found)
    message(FATAL_ERROR "${PROGRAM} does not bind ${dll} late")
  endif()
endforeach()
list(JOIN imports ", " said)
message(STATUS "${PROGRAM}: ${said}; late: ${LATE}")
