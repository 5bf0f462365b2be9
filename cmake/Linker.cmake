# lld links a test program (some 70 MB with its debug info) in a quarter of the CPU time of the default
# ld; the program and the tests link through it wherever it is installed, and through ld elsewhere.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" VELTRIN_HAS_LLD)
if(VELTRIN_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()
