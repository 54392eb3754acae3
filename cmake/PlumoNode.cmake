# The Node.js and npm that the build and the tests run: those pinned in
# tools/node-runtime (installed by scripts/bootstrap) ahead of any on PATH,
# and never one older than the front-end tools need. npm, and every tool it
# starts, finds node through PATH, so PLUMO_NPM runs npm with the chosen
# Node.js first on PATH; PLUMO_NODE_ENV does the same for any command.
set(plumo_node_runtime_bin ${PROJECT_SOURCE_DIR}/tools/node-runtime/node_modules/.bin)
find_program(PLUMO_NODE node HINTS ${plumo_node_runtime_bin} REQUIRED)
find_program(PLUMO_NPM_SCRIPT npm HINTS ${plumo_node_runtime_bin} REQUIRED)

execute_process(COMMAND ${PLUMO_NODE} --version OUTPUT_VARIABLE plumo_node_version
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "^v" "" plumo_node_version "${plumo_node_version}")
if(plumo_node_version VERSION_LESS 20.19)
  message(FATAL_ERROR "Node.js ${plumo_node_version} (${PLUMO_NODE}) is older than the 20.19 that the "
    "front-end tools need: run scripts/bootstrap, which installs the pinned one in tools/node-runtime")
endif()
message(STATUS "Node.js ${plumo_node_version}: ${PLUMO_NODE}")

get_filename_component(plumo_node_dir ${PLUMO_NODE} DIRECTORY)
set(PLUMO_NODE_ENV ${CMAKE_COMMAND} -E env --modify PATH=path_list_prepend:${plumo_node_dir})
set(PLUMO_NPM ${PLUMO_NODE_ENV} ${PLUMO_NPM_SCRIPT})
