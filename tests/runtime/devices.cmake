# The run-time stand-ins rebuilt for two larger Dalvo devices, for the tests
# of program memory past 32 and 64 KB: <build>/runtime/<device>/ holds
# sfr.o, startup.o, mathlib.o and dalvo_test.lkr as <build>/runtime/ does,
# made from the same descriptions with the device in their "processor" line
# and the code page running to the end of the device's program memory. Data
# memory, the stack and the registers stay as on the test device.
# Included by tests/tools/CMakeLists.txt, which builds the stand-ins.
set(runtime_fordevice ${CMAKE_SOURCE_DIR}/tests/runtime/fordevice.cmake)
foreach(device "1d3135:0xFFFF" "1d1951:0x1FFFF")
  string(REPLACE ":" ";" parts "${device}")
  list(GET parts 0 name)
  list(GET parts 1 last)
  set(dir ${TQ_RUNTIME_DIR}/${name})
  foreach(pair ${runtime_standins})
    string(REPLACE ":" ";" parts "${pair}")
    list(GET parts 0 stem)
    list(GET parts 1 desc)
    add_custom_command(
      OUTPUT ${dir}/${stem}.o
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${CMAKE_COMMAND} -DIN=${desc} -DOUT=${dir}/${stem}.desc -DDEVICE=${name} -P ${runtime_fordevice}
      COMMAND coffgen ${dir}/${stem}.desc ${dir}/${stem}.o
      DEPENDS coffgen ${desc} ${runtime_fordevice}
      COMMENT "Building the run-time stand-in ${name}/${stem}.o")
    list(APPEND runtime_outputs ${dir}/${stem}.o)
  endforeach()
  add_custom_command(
    OUTPUT ${dir}/dalvo_test.lkr
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -DIN=${runtime_sources}/dalvo_test.lkr -DOUT=${dir}/dalvo_test.lkr -DDEVICE=${name}
            -DPROGRAM_END=${last} -P ${runtime_fordevice}
    DEPENDS ${runtime_sources}/dalvo_test.lkr ${runtime_fordevice})
  list(APPEND runtime_outputs ${dir}/dalvo_test.lkr)
endforeach()
