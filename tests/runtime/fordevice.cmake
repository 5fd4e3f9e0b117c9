# Writes a copy of a run-time stand-in for another Dalvo device (cmake -P):
#   -DIN=<file> -DOUT=<file> -DDEVICE=<name> [-DPROGRAM_END=<0x...>]
# A coffgen description gets the device in its "processor" line; the linker
# command file gets PROGRAM_END as the end of its code page "page".
file(READ "${IN}" text)
string(REGEX REPLACE "\nprocessor [^\n]*" "\nprocessor ${DEVICE}" text "${text}")
if(DEFINED PROGRAM_END)
  string(REGEX REPLACE "(NAME=page +START=0x2A +END=)0x[0-9A-Fa-f]+" "\\1${PROGRAM_END}" text "${text}")
  string(TOUPPER "${DEVICE}" upper)
  string(REPLACE "(1D0332, Dalvo core)" "(${upper}, Dalvo core)" text "${text}")
endif()
file(WRITE "${OUT}" "${text}")
