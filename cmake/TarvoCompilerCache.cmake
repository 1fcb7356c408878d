# ccache, when installed, for every compilation (TARVO_CCACHE=OFF turns it
# off). Precompiled headers are cacheable only with the sloppiness below;
# ccache hashes the checksum file written beside each header image
# (cmake/compile-pch) instead of the image itself.
# Paths are hashed relative to the source folder and the working folder is
# left out of the hash, so a second clone in another folder (as CI makes)
# reuses the first one's objects; the debug information then names the
# first clone's folder.
find_program(TARVO_CCACHE_PROGRAM ccache)
option(TARVO_CCACHE "Compile through ccache when it is installed" ON)
if(TARVO_CCACHE AND TARVO_CCACHE_PROGRAM)
  set(TARVO_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      CCACHE_PCH_EXTSUM=1 CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
      ${TARVO_CCACHE_PROGRAM})
  # A plain "ccache" from the environment (CMAKE_CXX_COMPILER_LAUNCHER) is
  # replaced by the same program with these settings.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${TARVO_CCACHE_LAUNCHER})
  set(TARVO_USING_CCACHE ON)
elseif(NOT TARVO_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER "")
endif()
