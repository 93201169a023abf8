# Run with -P: the programs of the installer's folder lose their debug information, which goes to
# a file of its own beside the build, named in the program (a GNU debug link) for crash reports.
#   cmake -DOBJCOPY=... -DSTAGE=<folder> -DDEBUG_DIR=<folder> -DPROGRAMS=a.exe,b.exe -P ...
string(REPLACE "," ";" programs "${PROGRAMS}")
foreach(program IN LISTS programs)
  set(file ${STAGE}/${program})
  set(debug ${DEBUG_DIR}/${program}.debug)
  file(MAKE_DIRECTORY ${DEBUG_DIR})
  execute_process(COMMAND ${OBJCOPY} --only-keep-debug ${file} ${debug} COMMAND_ERROR_IS_FATAL ANY)
  # The link is made in the debug file's folder: it records the name and a checksum, not the path.
  execute_process(COMMAND ${OBJCOPY} --strip-all --add-gnu-debuglink=${program}.debug ${file}
    WORKING_DIRECTORY ${DEBUG_DIR} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
