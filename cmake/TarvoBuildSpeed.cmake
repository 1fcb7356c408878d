# Two levers on the clean build (bench/README.md, "Build time").
#
# Unity builds: the sources of a library or test program compile in batches
# of up to TARVO_UNITY_BATCH as one translation unit, so the Qt and standard
# headers are parsed once a batch instead of once a file. Names in a
# source's anonymous namespace must therefore be unique within its target; a
# helper two sources share belongs in a header. TARVO_UNITY=OFF compiles
# file by file.
#
# The batch files are written here rather than by CMake's own unity build:
# CMake's name every source by its absolute path, so a second clone in
# another folder would miss ccache on every batch. Ours include the sources
# by their path relative to the batch file, which is the same in every clone
# whose build folder sits at the same place in the tree.
option(TARVO_UNITY "Compile each target's sources in batches (unity build)" ON)
set(TARVO_UNITY_BATCH 16 CACHE STRING "Sources of one unity batch")
# In a batch a source's anonymous-namespace types are in an included file,
# which GCC warns about for every test fixture.
if(TARVO_UNITY)
  add_compile_options(-Wno-subobject-linkage)
endif()

# tarvo_unity(<target>): replaces the target's C++ sources by batch files.
# A source marked SKIP_UNITY_BUILD_INCLUSION keeps its own compilation. The
# sources stay in the target as non-compiled files (for IDEs), and the
# header beside each is added, so moc still finds the Q_OBJECT classes.
function(tarvo_unity target)
  if(NOT TARVO_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(unity_dir ${binary_dir}/tarvo_unity)
  set(batched "")
  set(others "")
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
    get_source_file_property(skip ${path} SKIP_UNITY_BUILD_INCLUSION)
    if(source MATCHES "\\.cpp$" AND NOT skip)
      list(APPEND batched ${path})
    else()
      list(APPEND others ${source})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  set(batch_files "")
  set(content "")
  set(in_batch 0)
  set(number 0)
  foreach(path IN LISTS batched)
    file(RELATIVE_PATH relative ${unity_dir} ${path})
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    cmake_path(REPLACE_EXTENSION path LAST_ONLY .h OUTPUT_VARIABLE header)
    if(EXISTS ${header})
      list(APPEND others ${header})
    endif()
    if(in_batch EQUAL TARVO_UNITY_BATCH)
      set(file ${unity_dir}/${target}_${number}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
      list(APPEND batch_files ${file})
      set(content "")
      set(in_batch 0)
      math(EXPR number "${number} + 1")
    endif()
  endforeach()
  if(in_batch GREATER 0)
    set(file ${unity_dir}/${target}_${number}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
    list(APPEND batch_files ${file})
  endif()
  set_source_files_properties(${batched} DIRECTORY ${source_dir} PROPERTIES HEADER_FILE_ONLY ON)
  set_property(TARGET ${target} PROPERTY SOURCES ${others} ${batched} ${batch_files})
endfunction()

# lld links the many test executables several times faster than the
# default linker.
find_program(TARVO_LLD_PROGRAM ld.lld)
option(TARVO_LLD "Link with lld when it is installed" ON)
if(TARVO_LLD AND TARVO_LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()
