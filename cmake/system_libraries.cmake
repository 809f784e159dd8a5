# System libraries that Windows does not always take from its own folder are
# bound late (delay-loaded): the program limits the library search to the
# system folder before anything can call into them, so a library of the same
# name put beside the program is never loaded. Libraries the system always
# takes from its own folder (the known libraries: kernel32, user32, gdi32,
# advapi32, shell32, ole32, shlwapi...) stay ordinary imports.
#
# vantorel_delay_load(<name>...) makes a target <name> (gdiplus, msimg32...)
# that stands for the library wherever a target links it by name, so every
# layer keeps linking "gdiplus" and gets the late-bound form. The delay-import
# library is assembled from sources that delay_imports.py writes from the
# tool chain's own import library, so its symbols (with the stdcall decoration
# of the 32-bit build, e.g. GdipCreateBitmapFromStream@8) are exactly those the
# headers declare, and the names it binds are those the library exports.
# VANTOREL_IMPORT_LIB_<name> keeps the ordinary import library, for a program
# that must import it the ordinary way; VANTOREL_LATE_LIBRARIES lists the
# late-bound libraries (gdiplus.dll...); VANTOREL_LATE_EXPORTS their tables of
# exported names, as <dll>=<file>.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_FILE}
             ${CMAKE_CURRENT_LIST_DIR}/delay_imports.py)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(vantorel_delay_load)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(arch i386)
  else()
    set(arch x86_64)
  endif()
  set(late)
  set(exports)
  foreach(name IN LISTS ARGN)
    execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=lib${name}.a
                    OUTPUT_VARIABLE implib OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${implib}" OR NOT EXISTS "${implib}")
      message(FATAL_ERROR "no import library lib${name}.a in the tool chain")
    endif()
    set(out ${CMAKE_BINARY_DIR}/delay_imports/${name})
    execute_process(
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/delay_imports.py
              ${implib} ${name}.dll ${arch} ${out}
      OUTPUT_VARIABLE sources ERROR_VARIABLE errors RESULT_VARIABLE failed
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(failed)
      message(FATAL_ERROR "cannot make the delay-import library of ${name}: ${errors}")
    endif()
    string(REPLACE "\n" ";" sources "${sources}")
    add_library(${name}_delay STATIC ${sources})
    set_target_properties(${name}_delay PROPERTIES LINKER_LANGUAGE C)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${name}_delay)
    set(VANTOREL_IMPORT_LIB_${name} ${implib} PARENT_SCOPE)
    list(APPEND late ${name}.dll)
    list(APPEND exports ${name}.dll=${out}/exports.txt)
  endforeach()
  set(VANTOREL_LATE_LIBRARIES ${late} PARENT_SCOPE)
  set(VANTOREL_LATE_EXPORTS ${exports} PARENT_SCOPE)
endfunction()
