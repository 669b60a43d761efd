# Runs the tours' check of the sandbox's answers over a recorded log and passes
# only when it reports exactly the lines FAULTS names, and fails.
#   cmake -DCHECK=... -DDATA=... -DLOG=... -DFAULTS="1;2;..." -DLINES=N -P expect-log-faults.cmake
execute_process(COMMAND python3 ${CHECK} ${DATA} ${LOG} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT result EQUAL 1)
  message(FATAL_ERROR "the check ended with ${result}, not with the failure code 1")
endif()
foreach(line RANGE 1 ${LINES})
  list(FIND FAULTS ${line} expected)
  string(FIND "${out}" "line ${line}:" found)
  if(expected GREATER -1 AND found EQUAL -1)
    message(FATAL_ERROR "the check does not report line ${line} of ${LOG}")
  elseif(expected EQUAL -1 AND found GREATER -1)
    message(FATAL_ERROR "the check reports line ${line} of ${LOG}, which is sound")
  endif()
endforeach()
