# Draft saves reserve each draft's ID with UPDATE ... RETURNING, which SQLite has from 3.35 on: an older
# SQLite would build a program whose every draft save fails. Needs SQLite3_VERSION (find_package(SQLite3)).
set(VELTRIN_SQLITE_MINIMUM 3.35)
if(NOT SQLite3_VERSION)
  message(FATAL_ERROR "Veltrin HD needs SQLite ${VELTRIN_SQLITE_MINIMUM} or later (draft saves use RETURNING), "
                      "but the version of the SQLite found could not be told.")
elseif(SQLite3_VERSION VERSION_LESS VELTRIN_SQLITE_MINIMUM)
  message(FATAL_ERROR "Veltrin HD needs SQLite ${VELTRIN_SQLITE_MINIMUM} or later (draft saves use RETURNING); "
                      "found SQLite ${SQLite3_VERSION}. Install a newer SQLite development package, or point "
                      "CMAKE_PREFIX_PATH at one.")
endif()
