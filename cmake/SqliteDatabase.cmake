# cmake -DSQLITE3=<program> -DSCRIPT=<file.sql> -DDATABASE=<file> -P SqliteDatabase.cmake
# Makes DATABASE afresh from the SQL script. sqlite3 reads the script on its
# standard input, so neither path passes through its command line's
# dot-commands, whose arguments end at a blank or a quote: both may lie in
# any folder. The database is made under another name beside its place and
# takes that place only once every statement ran, so a failed run leaves no
# half-made database where the programs look for it.
cmake_minimum_required(VERSION 3.21)

set(made "${DATABASE}.new")
file(REMOVE "${made}")
execute_process(COMMAND "${SQLITE3}" -bail "${made}" INPUT_FILE "${SCRIPT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${made}")
  message(FATAL_ERROR "sqlite3 could not make the database ${DATABASE} from ${SCRIPT} (${result})")
endif()
file(RENAME "${made}" "${DATABASE}")
