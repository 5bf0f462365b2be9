# Accounts: switching to an account with stored rows, against the five database loads alone.
if(TARGET veltrin_shell)
  veltrin_benchmark(bench_accounts ${CMAKE_CURRENT_SOURCE_DIR}/bench_accounts.cpp LINKS veltrin_shell)
  add_dependencies(bench_accounts veltrin_resources)
endif()
