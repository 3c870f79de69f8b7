# The two ways to add a program of this platform:
#   add_dos_program(NAME SOURCES ... [LIBS ...])            cmake/DosProgram.cmake
#   add_windows_program(NAME SOURCES ... DEF f.def [RC f.rc] [RC_INCLUDES ...] [LIBS ...])
#                                                           cmake/WindowsProgram.cmake
include(${CMAKE_CURRENT_LIST_DIR}/DosProgram.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/WindowsProgram.cmake)

# Links a program statically where the configuration allows it, with only the code it uses: a
# start maps in and faults what it touches, and a program of two thirds the size starts faster.
function(relay_static_link target)
  if(RELAY_STATIC)
    target_link_options(${target} PRIVATE -static -Wl,--gc-sections)
  endif()
endfunction()
