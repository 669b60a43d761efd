# Runs a tour that must fail and passes only when it fails the way a tour
# reports a broken step: exit code 1 and the step's line and reason in the output.
#   cmake -DRUNNER=... -DARGS="a;b;..." -DEXPECT=regex -P expect-failure.cmake
execute_process(COMMAND bash ${RUNNER} ${ARGS} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT result EQUAL 1)
  message(FATAL_ERROR "the tour ended with ${result}, not with the failure code 1")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "the tour's output does not say '${EXPECT}'")
endif()
