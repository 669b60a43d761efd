# The seed database "Lindoval.sqlite", built from Resources/Lindoval.sql (and the
# region rows of Resources/Regions.sql) with the
# sqlite3 command-line program into the build tree's Resources folder, where the
# bundle looks it up. Built to a temporary name first, so an error in the
# schema never leaves a half-made seed behind.
find_program(KV_SQLITE3_PROGRAM sqlite3 REQUIRED)

set(KV_SEED_SCHEMA "${PROJECT_SOURCE_DIR}/Resources/Lindoval.sql")
set(KV_SEED_REGIONS "${PROJECT_SOURCE_DIR}/Resources/Regions.sql")
set(KV_SEED_DATABASE "${KV_RESOURCES_DIR}/Lindoval.sqlite")
add_custom_command(
  OUTPUT "${KV_SEED_DATABASE}"
  COMMAND ${CMAKE_COMMAND} -E rm -f "${KV_SEED_DATABASE}.tmp"
  COMMAND ${KV_SQLITE3_PROGRAM} -bail "${KV_SEED_DATABASE}.tmp" ".read ${KV_SEED_SCHEMA}" ".read ${KV_SEED_REGIONS}"
  COMMAND ${CMAKE_COMMAND} -E rename "${KV_SEED_DATABASE}.tmp" "${KV_SEED_DATABASE}"
  DEPENDS "${KV_SEED_SCHEMA}" "${KV_SEED_REGIONS}"
  COMMENT "Building the seed database Lindoval.sqlite"
  VERBATIM)
add_custom_target(kv_seed_database ALL DEPENDS "${KV_SEED_DATABASE}")
