# add_dos_program(NAME SOURCES src... [LIBS lib...])
#
# A DOS program: sources written as for DOS (main, <dos.h>, stdio) linked with the DOS machine.
#   ${NAME}_objects  OBJECT library of the sources, main renamed dos_program_main, linked
#                    (usage) against platform_dos and LIBS; a Windows program links it as its
#                    DOS stub
#   ${NAME}          the executable (in bin/), those objects with the DOS program entry
# The program's main has C linkage: <dos.h> declares it so (as dos_program_main), so a C++
# source that holds main includes <dos.h>, and its main is main(int, char **) returning its
# result. The program sees <dos.h> and the headers of its LIBS, nothing else of the platform.
cmake_path(SET RELAY_DOS_STARTUP_HEADER NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../platform/dos/startup.h)

function(add_dos_program name)
  cmake_parse_arguments(DOS "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT DOS_SOURCES)
    message(FATAL_ERROR "add_dos_program(${name}): no SOURCES given")
  endif()
  if(DOS_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "add_dos_program(${name}): unknown arguments ${DOS_UNPARSED_ARGUMENTS}")
  endif()

  add_library(${name}_objects OBJECT ${DOS_SOURCES})
  target_compile_definitions(${name}_objects PRIVATE main=dos_program_main)
  target_link_libraries(${name}_objects PUBLIC platform_dos ${DOS_LIBS})

  # Object libraries linked directly put their objects into the executable.
  add_executable(${name})
  target_link_libraries(${name} PRIVATE ${name}_objects platform_dos_main)
  relay_static_link(${name})
endfunction()
