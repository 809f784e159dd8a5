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
# library is made from the tool chain's own import library, so its symbols
# (with the stdcall decoration of the 32-bit build, e.g.
# GdipCreateBitmapFromStream@8) are exactly those the headers declare.
# VANTOREL_IMPORT_LIB_<name> keeps the ordinary import library, for a program
# that must import it the ordinary way; VANTOREL_LATE_LIBRARIES lists the
# late-bound libraries (gdiplus.dll...).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_FILE})

function(vantorel_delay_load)
  set(out ${CMAKE_BINARY_DIR}/delay_imports)
  set(late)
  file(MAKE_DIRECTORY ${out})
  foreach(name IN LISTS ARGN)
    execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=lib${name}.a
                    OUTPUT_VARIABLE implib OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${implib}" OR NOT EXISTS "${implib}")
      message(FATAL_ERROR "no import library lib${name}.a in the tool chain")
    endif()
    execute_process(COMMAND ${CMAKE_NM} -g ${implib} OUTPUT_VARIABLE symbols
                    RESULT_VARIABLE failed)
    string(REGEX MATCHALL "I __imp_[^\r\n]+" imports "${symbols}")
    if(failed OR NOT imports)
      message(FATAL_ERROR "cannot read the imports of ${implib}")
    endif()
    set(def "LIBRARY ${name}.dll\nEXPORTS\n")
    set(names)
    foreach(entry IN LISTS imports)
      string(REGEX REPLACE "^I __imp_" "" symbol "${entry}")
      # The 32-bit build's C symbols carry a leading underscore; the .def does not.
      if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        string(REGEX REPLACE "^_" "" symbol "${symbol}")
      endif()
      list(APPEND names "${symbol}")
    endforeach()
    list(REMOVE_DUPLICATES names)
    list(SORT names)
    list(JOIN names "\n" body)
    file(WRITE ${out}/${name}.def "${def}${body}\n")
    # -k: the library exports the undecorated names (GdipCreateBitmapFromStream).
    set(kill_at)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(kill_at -k)
    endif()
    execute_process(COMMAND ${CMAKE_DLLTOOL} ${kill_at} -d ${out}/${name}.def -D ${name}.dll
                            -y ${out}/lib${name}_delay.a
                    RESULT_VARIABLE failed ERROR_VARIABLE errors)
    if(failed)
      message(FATAL_ERROR "dlltool could not make the delay-import library of ${name}: ${errors}")
    endif()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${out}/lib${name}_delay.a)
    set(VANTOREL_IMPORT_LIB_${name} ${implib} PARENT_SCOPE)
    list(APPEND late ${name}.dll)
  endforeach()
  set(VANTOREL_LATE_LIBRARIES ${late} PARENT_SCOPE)
endfunction()
