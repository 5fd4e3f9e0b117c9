# Turns the test device's register description (a coffgen description, see
# examples/dalvo/sfr.desc) into the simulator's register header.
#   cmake -DDESC=<sfr.desc> -DOUT=<sfrmap.h> -P gensfrmap.cmake
# The header gives every register as a constant sfr::NAME, the register
# area's first and last address and the list of all registers by name.

file(STRINGS "${DESC}" lines)
set(area_start "")
set(area_size "")
set(constants "")
set(rows "")
set(count 0)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "#.*$" "" line "${line}")
  string(STRIP "${line}" line)
  if(line MATCHES "^section ")
    if(NOT area_start STREQUAL "")
      message(FATAL_ERROR "${DESC}: the register area must be one section")
    endif()
    if(NOT line MATCHES " abs" OR NOT line MATCHES " paddr=(0x[0-9A-Fa-f]+)")
      message(FATAL_ERROR "${DESC}: the register section must be absolute with paddr=0x...: ${line}")
    endif()
    string(REGEX MATCH "paddr=(0x[0-9A-Fa-f]+)" _ "${line}")
    set(area_start "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^size +(0x[0-9A-Fa-f]+|[0-9]+)$")
    set(area_size "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^symbol ")
    if(NOT line MATCHES "^symbol +([A-Za-z_][A-Za-z0-9_]*) .*value=(0x[0-9A-Fa-f]+)")
      message(FATAL_ERROR "${DESC}: a register needs a name and value=0x...: ${line}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_2}")
    string(APPEND constants "constexpr unsigned ${name} = ${value};\n")
    string(APPEND rows "    {\"${name}\", ${value}},\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(area_start STREQUAL "" OR area_size STREQUAL "" OR count EQUAL 0)
  message(FATAL_ERROR "${DESC}: no register section, size or register found")
endif()
math(EXPR area_end "${area_start} + ${area_size} - 1" OUTPUT_FORMAT HEXADECIMAL)

set(text "// Generated from ${DESC} by gensfrmap.cmake; do not edit.
#ifndef DALVO_SFRMAP_H
#define DALVO_SFRMAP_H

namespace sfr {

// The register area: the access bank's upper part, up to the top of data memory.
constexpr unsigned kAreaStart = ${area_start};
constexpr unsigned kAreaEnd = ${area_end};

${constants}
struct Register {
    const char *name;
    unsigned address;
};

constexpr Register kRegisters[] = {
${rows}};

} // namespace sfr

#endif
")
file(WRITE "${OUT}" "${text}")
