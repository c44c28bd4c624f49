# The run-time files the programs read from their program folder
# (TW_PROGRAM_DIR): the English word files, the technical-support text and
# the default pipe-materials database, each made at build time from its
# source under resources/. The word files are made by the suite's own
# `make_wordfile`. Every path reaches its command as one argument, so the
# source and build folders may lie wherever CMake itself can take them.

# The folder is there before anything is made into it, whichever generator
# builds: not every one makes the folders of a command's outputs.
file(MAKE_DIRECTORY ${TW_PROGRAM_DIR})

# tw_add_word_file(target list base): makes <program folder>/<base>.eng from
# the word list; programs and tests that read it depend on `target`.
function(tw_add_word_file target list base)
  set(word_file ${TW_PROGRAM_DIR}/${base}.eng)
  add_custom_command(
    OUTPUT ${word_file}
    COMMAND make_wordfile ${list} ${word_file} English
    DEPENDS make_wordfile ${list}
    COMMENT "Making the English word file ${base}.eng"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${word_file})
endfunction()

tw_add_word_file(tw_word_files ${CMAKE_SOURCE_DIR}/resources/tidewhirl/twhlword.txt twhlword)
# The translator's own word file.
tw_add_word_file(tw_translator_word_files ${CMAKE_SOURCE_DIR}/resources/translator/gnrlword.txt gnrlword)

# The technical-support text.
set(TW_SUPPORT_TEXT ${TW_PROGRAM_DIR}/techsprt.txt)
add_custom_command(
  OUTPUT ${TW_SUPPORT_TEXT}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/tidewhirl/techsprt.txt ${TW_SUPPORT_TEXT}
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/tidewhirl/techsprt.txt
  VERBATIM)
add_custom_target(tw_support_text ALL DEPENDS ${TW_SUPPORT_TEXT})

# The default pipe-materials database, where the settings look for it by
# default. Programs and tests that read it depend on tw_pipe_materials_db.
find_program(TW_SQLITE3 sqlite3 REQUIRED)
set(TW_PIPE_MATERIALS_SQL ${CMAKE_SOURCE_DIR}/resources/tidewhirl/PipeMaterials.sql)
set(TW_PIPE_MATERIALS_DB ${TW_PROGRAM_DIR}/PipeMaterials.db)
add_custom_command(
  OUTPUT ${TW_PIPE_MATERIALS_DB}
  COMMAND ${CMAKE_COMMAND} -DSQLITE3=${TW_SQLITE3} -DSCRIPT=${TW_PIPE_MATERIALS_SQL} -DDATABASE=${TW_PIPE_MATERIALS_DB}
    -P ${CMAKE_CURRENT_LIST_DIR}/SqliteDatabase.cmake
  DEPENDS ${TW_PIPE_MATERIALS_SQL} ${CMAKE_CURRENT_LIST_DIR}/SqliteDatabase.cmake
  COMMENT "Making the default pipe-materials database PipeMaterials.db"
  VERBATIM)
add_custom_target(tw_pipe_materials_db ALL DEPENDS ${TW_PIPE_MATERIALS_DB})
