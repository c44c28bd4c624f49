# include(ScratchFolder.cmake): `scratch` names a new folder, not yet made,
# in the temporary folder (TMPDIR, else /tmp), for a test script to work in
# and remove.
set(temp /tmp)
if(NOT "$ENV{TMPDIR}" STREQUAL "")
  set(temp "$ENV{TMPDIR}")
endif()
string(RANDOM LENGTH 12 tag)
set(scratch "${temp}/tidewhirl-scratch-${tag}")
